/*
 * Keeps the selected index, the current player record and the container's position in step.
 * OnCreate takes the characters and the record from GameResources, and Start builds the previews,
 * fills in the name and places the container. After that a step changes index and record at once,
 * while a routine slides the container over the following frames. Name edits take a separate path
 * through UpdatePlayerName into the same record.
 */
#include "ui/CharacterSelectorUI.h"

#include <algorithm>
#include <cmath>

#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "platform/input/Input.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "player/CurrentPlayerSO.h"
#include "player/PlayerDetailsSO.h"
#include "ui/PlayerSelectionUI.h"

namespace mh {

void CharacterSelectorUI::Fields(FieldVisitor& v) {
    v("characterSelector", characterSelector);
    v("playerNameInput", playerNameInput);
    v("characterNameText", characterNameText);
    v("offset", offset);
}

// Only a to z change; other bytes, such as those of UTF-8 letters, pass through, so the length
// stays the same.
std::string CharacterSelectorUI::UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string CharacterSelectorUI::CleanName(std::string_view typed) {
    const size_t first = typed.find_first_not_of(' ');
    // Spaces alone must leave here, as there is no first or last letter to cut between. For "  bob
    // " first is 2 and last is 4, so three characters remain.
    if (first == std::string_view::npos) return {};
    const size_t last = typed.find_last_not_of(' ');
    return UpperCase(typed.substr(first, last - first + 1));
}

void CharacterSelectorUI::OnCreate() {
    GameResources* resources = GameResources::Instance();
    // Without resources the list stays empty and the pointers null, which the later methods test
    // for.
    if (!resources) return;
    playerSelectionPrefab = resources->playerSelectionPrefab;
    currentPlayer = resources->currentPlayer.get();
    playerDetailsList.clear();
    for (size_t i = 0; i < resources->playerDetailsList.size(); ++i) {
        // Null entries are dropped here, so the other methods use entries without a null check.
        // Indexes count the characters that loaded: if the second of three fails, the third gets
        // index 1.
        if (const PlayerDetailsSO* details = resources->playerDetailsList[i])
            playerDetailsList.push_back(details);
        else
            Log::Info("GameResources playerDetailsList entry " +
                      resources->playerDetailsList.refs()[i].path() +
                      " does not load; it is left out of the character selector");
    }
}

void CharacterSelectorUI::Start() {
    if (playerDetailsList.empty())
        Log::Info("No characters to select: GameResources playerDetailsList is empty");
    if (!playerSelectionPrefab) Log::Info("No playerSelectionPrefab in GameResources; no character previews");

    // 1. A preview per character, side by side.
    for (size_t i = 0; i < playerDetailsList.size() && playerSelectionPrefab && characterSelector; ++i) {
        Entity* preview = world().Instantiate(*playerSelectionPrefab, characterSelector);
        // A failed preview leaves a gap in the row, since positions follow i.
        // playerCharacterEntityList is then shorter than playerDetailsList, and their indexes no
        // longer match.
        if (!preview) continue;
        playerCharacterEntityList.push_back(preview);
        preview->transform().SetLocalPosition({offset * float(i), 0, 0});
        PopulatePlayerDetails(*preview, *playerDetailsList[i]);
    }

    // 2. The stored name.
    if (playerNameInput && currentPlayer) {
        std::string name = currentPlayer->playerName;
        const int limit = playerNameInput->characterLimit;
        // The cut comes before the cleaning because it can leave a space at the end: with a limit
        // of 5, "Anna Maria" becomes "Anna " and then "ANNA".
        if (limit > 0 && name.size() > size_t(limit)) name.resize(size_t(limit));
        playerNameInput->text = CleanName(name);
    }

    // 3. The character the record names, or the first; the container starts where that one shows.
    if (playerDetailsList.empty()) return;
    if (currentPlayer) {
        // The match is by pointer, and without one the index keeps its starting value.
        auto it = std::find(playerDetailsList.begin(), playerDetailsList.end(), currentPlayer->playerDetails);
        if (it != playerDetailsList.end()) selectedPlayerIndex = int(it - playerDetailsList.begin());
    }
    selectedPlayerIndex = std::clamp(selectedPlayerIndex, 0, int(playerDetailsList.size()) - 1);
    // This also writes the record, so a record that named none of these characters now names the
    // selected one.
    SelectCharacter(selectedPlayerIndex);
    if (characterSelector) {
        Vector3 p = characterSelector->transform().localPosition();
        characterSelector->transform().SetLocalPosition({TargetX(selectedPlayerIndex), p.y, 0});
    }
}

void CharacterSelectorUI::Update() {
    // Shoulder buttons (and the wheel) step the characters, unless a name is being typed.
    if (playerNameInput && playerNameInput->isFocused()) return;
    if (Input::GetButtonDown("nextWeapon")) NextCharacter();
    if (Input::GetButtonDown("previousWeapon")) PreviousCharacter();
}

void CharacterSelectorUI::PopulatePlayerDetails(Entity& preview, const PlayerDetailsSO& details) {
    auto* parts = preview.GetComponent<PlayerSelectionUI>();
    if (!parts) {
        Log::Info("The character preview template has no PlayerSelectionUI");
        return;
    }
    if (parts->playerHandDrawer) parts->playerHandDrawer->sprite = details.playerHandSprite;
    if (parts->playerHandNoWeaponDrawer) parts->playerHandNoWeaponDrawer->sprite = details.playerHandSprite;
    // A character without a starting weapon gets a null sprite, which replaces whatever the
    // template held.
    if (parts->playerWeaponDrawer)
        parts->playerWeaponDrawer->sprite =
            details.startingWeapon ? details.startingWeapon->weaponSprite : nullptr;
    if (parts->animator) parts->animator->SetController(details.animationController);
}

// The index is not checked here, so callers must pass a valid one. The record changes before any
// sliding, so the choice holds even if the slide never finishes.
void CharacterSelectorUI::SelectCharacter(int index) {
    selectedPlayerIndex = index;
    if (currentPlayer) currentPlayer->playerDetails = playerDetailsList[size_t(index)];
    ShowCharacterName();
}

void CharacterSelectorUI::ShowCharacterName() {
    if (!characterNameText || playerDetailsList.empty()) return;
    characterNameText->text = UpperCase(playerDetailsList[size_t(selectedPlayerIndex)]->playerCharacterName);
}

void CharacterSelectorUI::NextCharacter() {
    // The cast to int matters for an empty list: the limit becomes -1 and the method returns,
    // where an unsigned size would wrap to a huge number.
    if (selectedPlayerIndex >= int(playerDetailsList.size()) - 1) return;
    SelectCharacter(selectedPlayerIndex + 1);
    MoveToSelectedCharacter(selectedPlayerIndex);
}

void CharacterSelectorUI::PreviousCharacter() {
    if (selectedPlayerIndex <= 0 || playerDetailsList.empty()) return;
    SelectCharacter(selectedPlayerIndex - 1);
    MoveToSelectedCharacter(selectedPlayerIndex);
}

// The container moves against the row to bring a preview to its origin. Its own scale also scales
// the spacing of its children: index 2, offset 4 and scale 0.5 give -4.
float CharacterSelectorUI::TargetX(int index) const {
    const float scaleX = characterSelector ? characterSelector->transform().localScale().x : 1;
    return -(offset * float(index) * scaleX);
}

void CharacterSelectorUI::MoveToSelectedCharacter(int index) {
    // Two slides at once would both write the position. The new one starts from wherever the
    // container is now, so quick steps do not jump.
    StopRoutine(moveRoutine);
    moveRoutine = StartRoutine(MoveToSelectedCharacterRoutine(index));
}

Routine CharacterSelectorUI::MoveToSelectedCharacterRoutine(int index) {
    if (!characterSelector) co_return;
    Transform& container = characterSelector->transform();
    float current = container.localPosition().x;
    const float target = TargetX(index);
    // Each frame covers a share of the distance left: at 0.02 s it is a fifth, so from 0 towards
    // -4 the container goes to -0.8, then -1.44. The steps keep shrinking, hence the threshold
    // here and the exact placement after the loop.
    while (std::fabs(current - target) > 0.01f) {
        current = math::Lerp(current, target, Time::DeltaTime() * 10);
        container.SetLocalPosition({current, container.localPosition().y, 0});
        co_await NextFrame{};
    }
    container.SetLocalPosition({target, container.localPosition().y, 0});
}

void CharacterSelectorUI::UpdatePlayerName() {
    if (!playerNameInput) return;
    std::string shown = UpperCase(playerNameInput->text);
    // A name never starts with a space. Spaces at its end go from the field once the typing is over; while
    // typing, a space may be the start of the next word.
    shown.erase(0, std::min(shown.find_first_not_of(' '), shown.size()));
    if (!playerNameInput->isFocused()) shown = CleanName(shown);
    if (shown != playerNameInput->text) playerNameInput->text = shown;
    // The record is trimmed even while the field keeps a space at its end: "ANNA " in the field is
    // stored as "ANNA".
    if (currentPlayer) currentPlayer->playerName = CleanName(shown);
}

}  // namespace mh
