#pragma once
// One line of the settings screen: a setting of GameSettings (by its key), the label showing its value,
// and the operations its buttons call (Decrease, Increase; a switch's one button calls Increase, which
// flips it). Selected by a FocusNavigator it is one stop: left and right step the value (a switch: left
// off, right on), confirm flips a switch or steps a level up. The value is shown afresh every frame, so a
// change made elsewhere (the pause menu's own volume buttons) shows too.
//
//   { "type": "SettingRow", "fields": { "setting": "stickSize", "valueText": "Rows/StickSize/Value#Text" } }

#include <string>

#include "platform/runtime/Component.h"
#include "platform/ui/FocusNavigator.h"
#include "ui/GameSettings.h"

namespace mh {

class Text;

class SettingRow : public Component, public FocusTarget {
public:
    std::string setting;
    Text* valueText = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    void Increase();
    void Decrease();
    // The row's setting; null when the key names none (logged once, when created).
    const SettingInfo* info() const { return info_; }

    bool OnFocusMove(Vector2Int direction) override;
    void OnFocusConfirm() override;
    bool IsFocusable() const override { return info_ != nullptr; }

    void OnCreate() override;

private:
    void Show();
    const SettingInfo* info_ = nullptr;
};

}  // namespace mh
