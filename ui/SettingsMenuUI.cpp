/*
 * Shows and hides the settings screen through its entity's active flag, the only open state kept;
 * OnCreate switches it off without telling onClose.
 */
#include "ui/SettingsMenuUI.h"

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "ui/GameSettings.h"

namespace mh {

void SettingsMenuUI::Fields(FieldVisitor& v) {
    v("onClose", onClose.calls);
}

void SettingsMenuUI::OnCreate() {
    onClose.Bind();
    if (entity().activeSelf()) entity().SetActive(false);
}

void SettingsMenuUI::Open() {
    if (!entity().activeSelf()) entity().SetActive(true);
}

void SettingsMenuUI::Close() {
    if (!entity().activeSelf()) return;
    // Switched off before the calls run, so a listener that asks isOpen already gets false.
    entity().SetActive(false);
    onClose.Invoke();
}

bool SettingsMenuUI::isOpen() const {
    return entity().activeInHierarchy();
}

void SettingsMenuUI::ResetToDefaults() {
    GameSettings::ResetAll();
}

}  // namespace mh
