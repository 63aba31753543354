/*
 * Turns button presses and focus moves into GameSettings calls for one key, and keeps a label in
 * step with the stored value. The key is looked up once, on creation; the operations and the label
 * refresh do nothing while info_ is null.
 */
#include "ui/SettingRow.h"

#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Text.h"

namespace mh {

void SettingRow::Fields(FieldVisitor& v) {
    v("setting", setting);
    v("valueText", valueText);
    if (v.Has("setting") && !GameSettings::Find(setting))
        v.ReportError("setting", "names no setting: " + setting);
}

void SettingRow::OnCreate() {
    info_ = GameSettings::Find(setting);
    if (!info_) Log::Info("SettingRow on " + name() + " names no setting (" + setting + ")");
}

void SettingRow::OnEnable() {
    Show();
}

void SettingRow::Update() {
    Show();
}

void SettingRow::Show() {
    if (!info_ || !valueText) return;
    std::string text = GameSettings::Describe(info_->setting, GameSettings::Get(info_->setting));
    // Runs every frame, so the label is written only when the wording has changed.
    if (valueText->text != text) valueText->text = std::move(text);
}

void SettingRow::Increase() {
    if (!info_) return;
    GameSettings::Step(info_->setting, 1);
    Show();
}

void SettingRow::Decrease() {
    if (!info_) return;
    GameSettings::Step(info_->setting, -1);
    Show();
}

bool SettingRow::OnFocusMove(Vector2Int direction) {
    if (!info_ || direction.x == 0) return false;
    if (info_->isSwitch) {
        // Set outright, not stepped: pressing right twice leaves a switch on, where a second
        // Increase would flip it back.
        GameSettings::Set(info_->setting, direction.x > 0 ? 1 : 0);
        Show();
    } else {
        direction.x > 0 ? Increase() : Decrease();
    }
    return true;
}

void SettingRow::OnFocusConfirm() {
    Increase();
}

}  // namespace mh
