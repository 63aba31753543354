#pragma once
// The publisher's advertising settings: the application identifier the SDK needs and the ad-unit
// identifiers of the banner and the app-open advertisement. They are the advertising account's, not the
// code's: assets/data/ads/AdsSettings.json holds the SDK's public test identifiers, which always serve test
// advertisements; a release build's content puts the account's own there. An empty identifier turns that
// advertisement off (an empty application identifier, all of them).
//
//   { "applicationId": "ca-app-pub-…~…", "idBanner": "ca-app-pub-…/…", "idOpenAd": "ca-app-pub-…/…" }

#include <string>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct AdsSettingsSO : DataAsset {
    static constexpr const char* kPath = "data/ads/AdsSettings.json";

    std::string applicationId;
    std::string idBanner;
    std::string idOpenAd;

    void Fields(FieldVisitor& v) {
        v("applicationId", applicationId);
        v("idBanner", idBanner);
        v("idOpenAd", idOpenAd);
    }
};

}  // namespace mh
