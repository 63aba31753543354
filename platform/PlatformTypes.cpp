/*
 * Fills a ComponentRegistry with the engine's own component classes, pairing each class, given as
 * a template argument, with the text name it is registered under. Some entries also chain
 * operations onto the registration, tying a second name to a function of the same class. Nothing
 * is kept here: the whole result lands in the registry the caller passes in.
 */
#include "platform/PlatformTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/CameraTargetGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"
#include "platform/tiles/TilemapCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {

// The names are string literals, not derived from the classes, so renaming a class in C++ leaves
// its registered name as it was, while editing a literal changes the name without any complaint
// from the compiler. A further component class needs its header included above and its own
// Register line here.
void RegisterPlatformTypes(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<AudioSource>("AudioSource");
    registry.Register<Grid>("Grid");
    registry.Register<Tilemap>("Tilemap");
    registry.Register<TilemapCollider2D>("TilemapCollider2D");
    registry.Register<Rigidbody2D>("Rigidbody2D");
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
    registry.Register<PolygonCollider2D>("PolygonCollider2D");
    registry.Register<Animator>("Animator");
    // The Operation calls apply to what Register returns, so all three belong to ParticleSystem,
    // and the semicolon closes its entry.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear);
    // ParticleSystem has a Clear operation too; each entry ties the name to its own class's
    // function.
    registry.Register<TrailRenderer>("TrailRenderer").Operation("Clear", &TrailRenderer::Clear);
    registry.Register<CameraTargetGroup>("CameraTargetGroup");
    registry.Register<CameraFollow>("CameraFollow");
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button").Operation("Press", &Button::Press);
    registry.Register<TextInput>("TextInput")
        .Operation("ActivateInputField", &TextInput::ActivateInputField)
        .Operation("DeactivateInputField", &TextInput::DeactivateInputField);
    registry.Register<ScrollList>("ScrollList").Operation("ScrollToTop", &ScrollList::ScrollToTop);
    registry.Register<VerticalLayout>("VerticalLayout");
    registry.Register<OnScreenStick>("OnScreenStick");
    registry.Register<OnScreenButton>("OnScreenButton");
    registry.Register<TouchControls>("TouchControls");
    registry.Register<FocusNavigator>("FocusNavigator")
        .Operation("Confirm", &FocusNavigator::Confirm)
        .Operation("Back", &FocusNavigator::Back);
}

}  // namespace mh
