// The browser's side of the WebAssembly build: the few things SDL's Emscripten backend leaves to the page.
// Linked with --js-library; the C declarations are in app/WebMain.cpp and platform/sdl/SdlInput.cpp.
//
//   - the player's data folder in IndexedDB (IDBFS): loaded before the game starts, written back after
//     each save and when the tab is hidden;
//   - sound: browsers keep an AudioContext suspended until the player touches the page, and a touchstart
//     does not count as such a touch, so every context made is resumed on the first tap, click or key;
//   - whether the device has a touch screen, and the safe area of a phone with a notch (CSS
//     env(safe-area-inset-*));
//   - a text field: SDL opens no on-screen keyboard in a browser, so an invisible HTML input over the
//     game's field takes the focus, and what is typed into it goes to the game.

mergeInto(LibraryManager.library, {
  // --- The data folder ----------------------------------------------------------------------------------
  $MurkholdData: {
    folder: null,
    syncing: false,
    again: false,
    // One write-back at a time; saves during one are gathered into one more.
    sync: function () {
      if (!MurkholdData.folder) return;
      if (MurkholdData.syncing) {
        MurkholdData.again = true;
        return;
      }
      MurkholdData.syncing = true;
      FS.syncfs(false, function (error) {
        MurkholdData.syncing = false;
        if (error) console.error('murkhold: the saved data could not be stored in the browser: ' + error);
        if (MurkholdData.again) {
          MurkholdData.again = false;
          MurkholdData.sync();
        }
      });
    },
  },

  // Mounts IndexedDB at the folder, loads what an earlier visit stored there, then calls start (a
  // void(void) function). Without IndexedDB (some private windows) the game starts all the same and keeps
  // its data for this visit only.
  murkhold_web_mount_data__deps: ['$MurkholdData', '$IDBFS'],
  murkhold_web_mount_data: function (folderPointer, start) {
    var folder = UTF8ToString(folderPointer);
    var go = function () {
      {{{ makeDynCall('v', 'start') }}}();
    };
    try {
      FS.mkdirTree(folder);
      FS.mount(IDBFS, {}, folder);
    } catch (error) {
      console.error('murkhold: no lasting storage for ' + folder + ': ' + error);
      go();
      return;
    }
    FS.syncfs(true, function (error) {
      if (error) console.error('murkhold: the stored data could not be read: ' + error);
      else MurkholdData.folder = folder;
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') MurkholdData.sync();
      });
      go();
    });
  },

  murkhold_web_sync_data__deps: ['$MurkholdData'],
  murkhold_web_sync_data: function () {
    MurkholdData.sync();
  },

  // --- Sound ------------------------------------------------------------------------------------------
  // Emscripten resumes its context on a touchstart, which browsers do not count as the player's gesture;
  // these events do count.
  murkhold_web_resume_audio_on_input__deps: ['$AL'],
  murkhold_web_resume_audio_on_input: function () {
    var events = ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'];
    var resume = function () {
      var contexts = [];
      if (AL.contexts) {
        for (var id in AL.contexts) {
          if (AL.contexts[id] && AL.contexts[id].audioCtx) contexts.push(AL.contexts[id].audioCtx);
        }
      }
      var waiting = contexts.filter(function (c) { return c.state === 'suspended'; });
      waiting.forEach(function (c) { c.resume(); });
      if (contexts.length > 0 && waiting.length === 0) {
        events.forEach(function (e) { document.removeEventListener(e, resume, true); });
      }
    };
    events.forEach(function (e) { document.addEventListener(e, resume, true); });
  },

  // --- The screen -------------------------------------------------------------------------------------
  murkhold_web_touch_screen: function () {
    return (navigator.maxTouchPoints > 0 || 'ontouchstart' in window) ? 1 : 0;
  },

  // An element padded by the safe area, read each frame: the insets change with the rotation, the
  // browser's bars and a page zoom, not all of which say so with an event.
  $MurkholdSafeArea: {
    probe: null,
  },

  // The safe area's insets in CSS pixels, left, right, top, bottom, into four floats.
  murkhold_web_safe_insets__deps: ['$MurkholdSafeArea'],
  murkhold_web_safe_insets: function (out) {
    if (!MurkholdSafeArea.probe) {
      var probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
        'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
        'env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
      MurkholdSafeArea.probe = getComputedStyle(probe);
    }
    var style = MurkholdSafeArea.probe;
    var sides = [style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom];
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = parseFloat(sides[i]) || 0;
  },

  // --- Failure ----------------------------------------------------------------------------------------
  // The game could not start (no WebGL 2, say): the page says so instead of staying black.
  murkhold_web_failed: function (message) {
    var text = UTF8ToString(message);
    if (Module['onFailed']) Module['onFailed'](text);
  },

  // --- Text input -------------------------------------------------------------------------------------
  $MurkholdText: {
    field: null,
    wanted: false,
    // The field always holds this one character, so that a backspace on an empty game field still
    // changes it (phone keyboards send no key codes, only the changed text).
    kept: '\u200b',
    make: function () {
      var field = document.createElement('input');
      field.type = 'text';
      field.id = 'murkhold-text-input';
      field.autocomplete = 'off';
      field.autocapitalize = 'words';
      field.spellcheck = false;
      field.setAttribute('aria-label', 'Text');
      // Invisible over the game's own field; 16 px so a phone does not zoom in on it; fingers go through
      // it to the game.
      field.style.cssText = 'position:fixed;opacity:0;font-size:16px;border:0;padding:0;margin:0;' +
        'background:transparent;color:transparent;caret-color:transparent;pointer-events:none;z-index:1';
      field.value = MurkholdText.kept;
      var deliver = function (text, backspaces, key) {
        var size = lengthBytesUTF8(text) + 1;
        var pointer = _malloc(size);
        stringToUTF8(text, pointer, size);
        _MurkholdWebTypedText(pointer, backspaces, key);
        _free(pointer);
      };
      field.addEventListener('input', function () {
        var value = field.value;
        var kept = MurkholdText.kept;
        if (value.indexOf(kept) === 0) {
          if (value.length > kept.length) deliver(value.slice(kept.length), 0, 0);
        } else {
          deliver(value.replace(kept, ''), 1, 0);
        }
        field.value = kept;
      });
      // Keys typed into the field are the field's: the game does not also hear them as controls.
      var own = function (event) {
        event.stopPropagation();
        if (event.type !== 'keydown') return;
        if (event.key === 'Enter') {
          event.preventDefault();
          deliver('', 0, 1);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          deliver('', 0, 2);
        }
      };
      ['keydown', 'keyup', 'keypress'].forEach(function (e) { field.addEventListener(e, own); });
      // Some phones show their keyboard only for a focus given during the player's touch.
      document.addEventListener('touchend', function () {
        if (MurkholdText.wanted && document.activeElement !== field) field.focus({ preventScroll: true });
      }, true);
      document.body.appendChild(field);
      MurkholdText.field = field;
    },
  },

  // On: the field moves over the game's field (CSS pixels from the top-left) and takes the focus, which
  // brings up a phone's keyboard. Off: it lets the focus go, and the keyboard goes away.
  murkhold_web_text_input__deps: ['$MurkholdText', 'malloc', 'free'],
  murkhold_web_text_input: function (on, x, y, width, height) {
    if (!MurkholdText.field) MurkholdText.make();
    var field = MurkholdText.field;
    MurkholdText.wanted = !!on;
    if (on) {
      field.style.left = x + 'px';
      field.style.top = y + 'px';
      field.style.width = Math.max(width, 1) + 'px';
      field.style.height = Math.max(height, 1) + 'px';
      field.value = MurkholdText.kept;
      field.focus({ preventScroll: true });
    } else {
      field.blur();
    }
  },

  // --- The page ---------------------------------------------------------------------------------------
  // The page's own hooks (web/index.html): the first frame is on the screen, and the game has ended.
  murkhold_web_first_frame: function () {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
  murkhold_web_ended: function () {
    if (Module['onEnded']) Module['onEnded']();
  },
});
