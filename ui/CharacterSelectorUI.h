#pragma once
// The character carousel and the name field of the main menu (the scene "CharacterSelectorScene"). The
// choice goes into GameResources' currentPlayer, which the game scene reads when it starts.
//
// Before its first frame it makes one preview (playerSelectionPrefab) per selectable character under the
// characterSelector container, offset world units apart, fills each with the character's hands, starting
// weapon and animations, puts the stored name in the field and selects the character the record already
// names (the first one when it names none of them), with the container already in place: coming back from
// the high scores or the instructions keeps the choice. Next and previous step one character (no
// wrap-around) and slide the container there, easing out and snapping once within 0.01.
//
// The name: every edit of the field upper-cases it in the field and drops spaces at its start (the field
// is authored to take none there, so they never count against its limit); the record gets it trimmed of
// spaces at both ends, so a name of spaces alone is an empty name, for which the game uses the character's
// own name. When the field lets go of the focus it shows the trimmed name too. The field's character limit
// (kNameLimit, authored on the field) also cuts a longer stored name.
//
// Without characters (an empty or unreadable list) there is nothing to show or select: the record is left
// as it is and next and previous do nothing.
//
// Beyond the carousel's arrows, a pad's shoulder buttons (the previous and next weapon actions) step the
// characters too, while the name is not being typed.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Entity;
class Prefab;
class Text;
class TextInput;
struct CurrentPlayerSO;
struct PlayerDetailsSO;

class CharacterSelectorUI : public Component {
public:
    static constexpr int kNameLimit = 12;

    // --- Authored -----------------------------------------------------------------------------------------
    Entity* characterSelector = nullptr;
    TextInput* playerNameInput = nullptr;
    // Shows the selected character's name (optional).
    Text* characterNameText = nullptr;
    float offset = 4;

    // --- From GameResources, when created ---------------------------------------------------------------
    std::vector<const PlayerDetailsSO*> playerDetailsList;
    const Prefab* playerSelectionPrefab = nullptr;
    CurrentPlayerSO* currentPlayer = nullptr;

    // --- State ------------------------------------------------------------------------------------------
    std::vector<Entity*> playerCharacterEntityList;
    RoutineHandle moveRoutine;
    int selectedPlayerIndex = 0;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void Update() override;

    void NextCharacter();
    void PreviousCharacter();
    // The field's edit: upper-cases the field and stores the trimmed name.
    void UpdatePlayerName();

    // What the record keeps of a typed name: upper case, no spaces at either end.
    static std::string CleanName(std::string_view typed);
    static std::string UpperCase(std::string_view text);

private:
    void PopulatePlayerDetails(Entity& preview, const PlayerDetailsSO& details);
    void SelectCharacter(int index);
    void MoveToSelectedCharacter(int index);
    Routine MoveToSelectedCharacterRoutine(int index);
    float TargetX(int index) const;
    void ShowCharacterName();
};

}  // namespace mh
