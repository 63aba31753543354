#pragma once

namespace mh {
class ComponentRegistry;
// Registers the advertisement manager with its operations callable by name (the banner request, which its
// own delayed call names, and the banner's removal, for an interface button).
void RegisterAdsTypes(ComponentRegistry& registry);
}  // namespace mh
