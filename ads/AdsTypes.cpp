/*
 * Binds four AdsManager operations to their names; the banner request's string must match the one
 * the manager passes to Invoke for its first banner.
 */
#include "ads/AdsTypes.h"

#include "ads/AdsManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterAdsTypes(ComponentRegistry& registry) {
    registry.Register<AdsManager>("AdsManager")
        .Operation("RequestBannerAd", &AdsManager::RequestBannerAd)
        .Operation("DestroyBannerAd", &AdsManager::DestroyBannerAd)
        .Operation("RequestAdAppOpen", &AdsManager::RequestAdAppOpen)
        .Operation("ShowAppOpenAd", &AdsManager::ShowAppOpenAd);
}

}  // namespace mh
