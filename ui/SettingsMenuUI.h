#pragma once
// The settings screen, shown over the main menu and inside the pause menu: its rows (SettingRow) change
// the player's settings at once and keep them (GameSettings). Opened by the menu that shows it, closed by
// its back button or the "back" action (its FocusNavigator's onBack calls Close), which hands the focus
// back to the menu underneath and tells onClose.
//
// The screen's entity is switched off while closed: authored inactive, or switched off when created.

#include "platform/runtime/Component.h"
#include "platform/ui/UiEvent.h"

namespace mh {

class SettingsMenuUI : public Component {
public:
    UiEvent onClose;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    void Open();
    void Close();
    bool isOpen() const;
    // Every setting back to its default (the volumes included).
    void ResetToDefaults();
};

}  // namespace mh
