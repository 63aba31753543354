/*
 * Runs advertising requests as queued jobs and splits their results between event callbacks and
 * main-thread screen work. A call on the SDK or a handle takes the shared mutex, draws a plan and
 * queues a job. A worker, Step or the frame update then runs the job, which decides the outcome
 * under the mutex and raises the events after releasing it. Changes to the screen are posted as
 * closures and wait for the next RunMainThreadWork. The mutex is not recursive, so helpers marked
 * as under it expect the caller to hold it, while Misuse locks it itself and must be called
 * without it.
 */
#include "platform/ads-standin/StandinAdsSdk.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ads-standin/StandinAdsScreens.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {
using Clock = std::chrono::steady_clock;
// Must equal the number of StandinJob values: plans is indexed by the enum's value, so a new kind
// without a larger array would index past its end.
constexpr size_t kJobKinds = 5;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The browser build has no threads to start: every job runs on the main thread.
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif
}  // namespace

// Everything the SDK and its handles share. The handles keep it alive, so a handle dropped after the SDK
// is gone still finds it. `mutex` guards every field but the last group, which belongs to the main thread.
// Nothing calls into game code (events, completions, onMisuse) while holding the mutex.
struct StandinAdsSdk::Core : std::enable_shared_from_this<Core> {
    explicit Core(Options o) : options(std::move(o)) {}

    const Options options;
    mutable std::mutex mutex;
    std::condition_variable wake;      // workers: a job was added or released, or the SDK stops
    std::condition_variable finished;  // Step: a job has finished
    // The threads hold a plain pointer to this Core, so they must be joined before the SDK gives
    // up its share.
    std::vector<std::thread> workers;
    // Without workers the jobs run on the main thread: due ones at the start of RunMainThreadWork, and
    // Step's in Step itself. Set before the first job.
    bool jobsOnMainThread = false;

    struct Job {
        uint64_t id;
        StandinJob kind;
        // Looked at when the job is released. Step overwrites it with the current time, which is
        // how a manual step ignores the planned delay.
        Clock::time_point due;
        bool released;
        std::function<void()> work;
    };
    std::deque<Job> jobs;           // waiting, in the order they were asked for
    // Holds a job's id from its release until its work has returned, so Step can wait for that one
    // job after it has left the queue.
    std::set<uint64_t> unfinished;  // released by Step and not yet finished
    uint64_t nextJobId = 1;
    bool stopping = false;
    std::array<std::deque<StandinPlan>, kJobKinds> plans;
    std::mt19937_64 random;
    Clock::time_point start = Clock::now();
    // Seconds added by AdvanceClock. With manual steps it is the whole clock, which then starts at
    // 0 and stands still between calls.
    double clockOffset = 0;
    bool pauseOnFullScreen = false;
    RequestConfiguration configuration;
    Counts counts;
    uint64_t nextHandleId = 1;
    std::vector<std::function<void()>> mainWork;  // for the screens, before the actions
    std::vector<std::function<void()>> actions;   // ExecuteInUpdate

    // Main thread only.
    World* world = nullptr;
    // Not owned: the screens belong to an entity in the world, and OnDestroy clears this pointer
    // when they go.
    StandinAdsScreens* screens = nullptr;
    // A strong reference, so the advertisement on the screen survives even if the game lets go of
    // its handle.
    std::shared_ptr<class StandinAppOpenAd> onScreen;
    // The last value passed to the world, so repeated pauses and resumes can be ignored.
    bool pausedTheApp = false;

    // --- Under the mutex ---
    double Now() const {
        // With manual steps real time counts for nothing: after AdvanceClock(10) and
        // AdvanceClock(5) this returns 15 however long the test took.
        double elapsed = options.manualStep ? 0 : std::chrono::duration<double>(Clock::now() - start).count();
        return elapsed + clockOffset;
    }
    // Takes the oldest plan for the kind, or makes one up from the options. A planned request
    // draws no random numbers and an unplanned one makes a delay draw and then a fill draw, so
    // planning a request shifts what a fixed seed gives to later ones.
    StandinPlan TakePlan(StandinJob kind) {
        auto& planned = plans[size_t(kind)];
        if (!planned.empty()) {
            StandinPlan plan = planned.front();
            planned.pop_front();
            return plan;
        }
        float low = std::max(0.f, options.minDelaySeconds);
        // The distribution needs low <= high. A minimum of 0.5 with a maximum of 0.2 becomes the
        // range 0.5 to 0.5, a fixed delay.
        float high = std::max(low, options.maxDelaySeconds);
        StandinPlan plan;
        plan.delaySeconds = std::uniform_real_distribution<float>(low, high)(random);
        // The clamp keeps a fill rate such as 1.5 or -1 inside the 0 to 1 that a probability must
        // have.
        bool fill = std::bernoulli_distribution(std::clamp(double(options.fillRate), 0.0, 1.0))(random);
        plan.outcome = fill ? StandinOutcome::Fill : StandinOutcome::NoFill;
        return plan;
    }
    // Queues work for a worker, after the plan's delay (or when Step releases it).
    void Submit(StandinJob kind, std::function<void(const StandinPlan&)> work) {
        // Once the SDK is stopping, a new request is dropped without a report, as the waiting ones
        // are.
        if (stopping) return;
        StandinPlan plan = TakePlan(kind);
        // The plan is fixed now and stored with the work, so a plan added later cannot change a
        // job already queued. A negative delay counts as 0, which makes the job due at once. With
        // manual steps the job starts unreleased, and workers pass over it until Step marks it.
        Job job{nextJobId++, kind,
                Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(std::max(0.f, plan.delaySeconds))),
                !options.manualStep, [work = std::move(work), plan] { work(plan); }};
        jobs.push_back(std::move(job));
        // Wakes them all, because a worker sleeping until a later job's due time must look again
        // in case the new one is due sooner.
        wake.notify_all();
    }
    // Advances the shared generator, so it too needs the mutex.
    AdValue DrawValue() { return {std::uniform_int_distribution<int64_t>(1000, 50000)(random), "USD"}; }

    // --- Not under the mutex ---
    void Misuse(const std::string& what) {
        // The handler is copied under the lock and called outside it, so it may call back into the
        // SDK, for example to read counts(). When a handler is set this function returns, and the
        // caller has to carry on with a harmless result.
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex);
            ++counts.misuses;
            handler = options.onMisuse;
        }
        if (handler) {
            handler(what);
            return;
        }
        std::fprintf(stderr, "StandinAdsSdk: %s\n", what.c_str());
        std::abort();
    }
    // Each worker repeats one cycle: find the released job with the earliest due time, sleep if
    // there is none or it is not due yet, otherwise take it out and run it unlocked. After any
    // sleep it searches again from the start, since the queue may have changed and condition
    // variables can wake without cause.
    void WorkerLoop() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            auto next = jobs.end();
            // The strict comparison leaves a tie with the job asked for first.
            for (auto it = jobs.begin(); it != jobs.end(); ++it)
                if (it->released && (next == jobs.end() || it->due < next->due)) next = it;
            if (next == jobs.end()) {
                wake.wait(lock);
                continue;
            }
            if (next->due > Clock::now()) {
                // A copy: another worker may take the job, and free its place, while this one waits.
                const Clock::time_point due = next->due;
                wake.wait_until(lock, due);
                continue;
            }
            // Taken out of the queue before the lock is released, so no other worker can pick the
            // same job and PendingJobs no longer counts it.
            Job job = std::move(*next);
            jobs.erase(next);
            lock.unlock();
            job.work();
            job.work = nullptr;  // what it holds goes outside the lock too
            lock.lock();
            // Does nothing for a job that Step did not release. The erase comes after the work has
            // returned, which is what lets Step promise its caller that the job's callbacks are
            // over.
            unfinished.erase(job.id);
            finished.notify_all();
        }
    }
    // Releases the oldest matching job and blocks until a worker has run it, or runs it right here
    // when there are no workers. A null kind matches every job.
    bool Step(const StandinJob* kind) {
        std::unique_lock lock(mutex);
        auto it = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) {
            // A job already released by a Step on another thread can still be in the queue;
            // skipping it stops two calls from claiming the same one.
            return !unfinished.contains(j.id) && (!kind || j.kind == *kind);
        });
        if (it == jobs.end()) return false;
        if (jobsOnMainThread) {
            Job job = std::move(*it);
            jobs.erase(it);
            // Unlocked before the work runs, because the work locks the mutex itself and calls
            // game code.
            lock.unlock();
            job.work();
            return true;
        }
        it->released = true;
        it->due = Clock::now();
        // Copied out because the iterator must not be used once the wait lets go of the lock and a
        // worker erases the job.
        uint64_t id = it->id;
        unfinished.insert(id);
        wake.notify_all();
        // Also ends when the SDK stops, since the workers may then leave with the job still queued
        // and nothing would ever erase its id.
        finished.wait(lock, [&] { return stopping || !unfinished.contains(id); });
        return true;
    }

    // --- Main thread ---
    // The jobs due now, oldest first; those they submit wait for a later frame.
    void RunDueJobsHere() {
        // The due jobs are moved to a local list before any of them runs, so a job submitted by
        // one of them, even with no delay, is not picked up in this pass.
        std::vector<Job> due;
        {
            std::lock_guard lock(mutex);
            const Clock::time_point now = Clock::now();
            for (auto it = jobs.begin(); it != jobs.end();) {
                if (it->released && it->due <= now) {
                    due.push_back(std::move(*it));
                    it = jobs.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Stable, so jobs due at the same moment keep the order in which they were asked for.
        std::stable_sort(due.begin(), due.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
        for (Job& job : due) {
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
            }
            job.work();
        }
    }
    // Each list is swapped out under the lock and run without it, so its entries may queue more
    // work. The actions are fetched after the screen work has run: an action queued by screen work
    // runs in this same call, while one queued by another action waits for the next.
    void RunMainThreadWork() {
        std::vector<std::function<void()>> work, queued;
        {
            std::lock_guard lock(mutex);
            work.swap(mainWork);
        }
        for (auto& w : work)
            w();
        {
            std::lock_guard lock(mutex);
            queued.swap(actions);
        }
        for (auto& a : queued)
            a();
        // Last, so what the jobs post and queue waits for the next frame, as it does from a worker.
        if (jobsOnMainThread) RunDueJobsHere();
    }
    void PostMainWork(std::function<void()> work) {  // under the mutex
        mainWork.push_back(std::move(work));
    }
    // Passes on changes of state and nothing else. Dismissing an advertisement therefore always
    // asks for a resume, and the request has no effect when showing it never paused the
    // application.
    void SetAppPaused(bool paused) {
        if (paused == pausedTheApp || !world) return;
        pausedTheApp = paused;
        world->SetApplicationPaused(paused);
    }
    // Defined further down, where StandinAppOpenAd is a complete type.
    void CloseFullScreen();
};

namespace {
using Core = StandinAdsSdk::Core;

AdError InvalidIdentifier() {
    return {AdErrorCode::InvalidRequest, "Invalid request: the ad-unit identifier is empty"};
}
AdError NotInitialized() {
    return {AdErrorCode::InvalidRequest, "Invalid request: the SDK has no application identifier"};
}
// For outcomes other than Fill: whatever is not NoFill comes out as a network error, so callers
// test for Fill first.
AdError ErrorFor(StandinOutcome outcome) {
    return outcome == StandinOutcome::NoFill ? AdError{AdErrorCode::NoFill, "No fill"}
                                             : AdError{AdErrorCode::NetworkError, "Network error"};
}
}  // namespace

// --- Banner views -----------------------------------------------------------------------------------------

class StandinBannerView final : public BannerView, public std::enable_shared_from_this<StandinBannerView> {
public:
    StandinBannerView(std::shared_ptr<Core> core, uint64_t id, std::string adUnitId)
        : core_(std::move(core)), id_(id), adUnitId_(std::move(adUnitId)) {}

    // Replaces the earlier callbacks. FinishLoad reads them when the job ends, so subscribing
    // after LoadAd still works while the job is waiting.
    void Subscribe(BannerViewEvents events) override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                events_ = std::move(events);
                return;
            }
        }
        core_->Misuse("Subscribe on a destroyed banner view");
    }

    void LoadAd(const AdRequest&) override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                ++core_->counts.bannerLoads;
                // Weak, so a waiting load does not keep a dropped view alive; the job then ends
                // without doing anything.
                std::weak_ptr<StandinBannerView> weak = weak_from_this();
                core_->Submit(StandinJob::BannerLoad, [weak](const StandinPlan& plan) {
                    if (auto self = weak.lock()) self->FinishLoad(plan);
                });
                return;
            }
        }
        core_->Misuse("LoadAd on a destroyed banner view");
    }

    // Takes effect at once for events: a load that reaches its check after this reports nothing.
    // The banner leaves the screen with the next main-thread work, and since that list runs in
    // order, a ShowBanner posted earlier comes before this removal.
    void Destroy() override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                destroyed_ = true;
                events_ = {};
                --core_->counts.bannersLive;
                core_->PostMainWork([core = core_, id = id_] {
                    if (core->screens) core->screens->RemoveBanner(id);
                });
                return;
            }
        }
        core_->Misuse("Destroy on a destroyed banner view");
    }

    float GetHeightInPixels() const override { return Pixels(kBannerHeightPoints, "GetHeightInPixels"); }
    float GetWidthInPixels() const override { return Pixels(kBannerWidthPoints, "GetWidthInPixels"); }

private:
    // Scales points by the screens' factor, so 50 points at a factor of 2 give 100 pixels; without
    // screens a point counts as one pixel. It reads the screens pointer outside the mutex and so
    // belongs on the main thread. If the misuse handler returns, a destroyed view still answers
    // with its size.
    float Pixels(float points, const char* what) const {
        bool destroyed;
        {
            std::lock_guard lock(core_->mutex);
            destroyed = destroyed_;
        }
        if (destroyed) core_->Misuse(std::string(what) + " on a destroyed banner view");
        return points * (core_->screens ? core_->screens->PixelsPerPoint() : 1.f);
    }

    // On a worker.
    void FinishLoad(const StandinPlan& plan) {
        // The outcome, the counts and a copy of the callbacks are settled in one locked block. The
        // callbacks run after it, so a handler may call LoadAd or Destroy on this view without
        // deadlock.
        BannerViewEvents events;
        std::optional<AdError> error;
        AdValue value;
        {
            std::lock_guard lock(core_->mutex);
            if (destroyed_ || core_->stopping) return;
            events = events_;
            // Checked in this order, so an empty identifier is reported as such even when the plan
            // says Fill or a network error.
            if (adUnitId_.empty())
                error = InvalidIdentifier();
            else if (core_->options.applicationId.empty())
                error = NotInitialized();
            else if (plan.outcome != StandinOutcome::Fill)
                error = ErrorFor(plan.outcome);
            if (!error) {
                ++core_->counts.bannersShown;
                value = core_->DrawValue();
                // Captures the id instead of the view, which the screens use to find the banner
                // that CreateBannerView added.
                core_->PostMainWork([core = core_, id = id_, unit = adUnitId_] {
                    if (core->screens) core->screens->ShowBanner(id, unit);
                });
            }
        }
        if (error) {
            if (events.onBannerAdLoadFailed) events.onBannerAdLoadFailed(*error);
            return;
        }
        // A successful load reports loaded, impression and paid in this order on the same thread,
        // without waiting for the main thread to draw the banner.
        if (events.onBannerAdLoaded) events.onBannerAdLoaded();
        if (events.onAdImpressionRecorded) events.onAdImpressionRecorded();
        if (events.onAdPaid) events.onAdPaid(value);
    }

    std::shared_ptr<Core> core_;
    const uint64_t id_;
    const std::string adUnitId_;
    // Under core_->mutex.
    bool destroyed_ = false;
    BannerViewEvents events_;
};

// --- App-open advertisements ------------------------------------------------------------------------------

class StandinAppOpenAd final : public AppOpenAd, public std::enable_shared_from_this<StandinAppOpenAd> {
public:
    StandinAppOpenAd(std::shared_ptr<Core> core, std::string adUnitId, double loadedAt)
        : core_(std::move(core)), adUnitId_(std::move(adUnitId)), loadedAt_(loadedAt) {}

    void Subscribe(FullScreenContentEvents events) override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                events_ = std::move(events);
                return;
            }
        }
        core_->Misuse("Subscribe on a destroyed app-open ad");
    }

    // A snapshot: the advertisement can still expire between this answer and the presentation,
    // which checks again.
    bool CanShowAd() const override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) return !shown_ && !Expired();
        }
        core_->Misuse("CanShowAd on a destroyed app-open ad");
        return false;
    }

    void Show() override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                ++core_->counts.appOpenShows;
                // The first call marks the advertisement as used and gets false; a second gets
                // true and its job fails with AdAlreadyUsed. The mark is never taken back, so a
                // failed first presentation uses it up too.
                bool used = std::exchange(shown_, true);
                std::weak_ptr<StandinAppOpenAd> weak = weak_from_this();
                core_->Submit(StandinJob::Present, [weak, used](const StandinPlan& plan) {
                    if (auto self = weak.lock()) self->FinishPresent(plan, used);
                });
                return;
            }
        }
        core_->Misuse("Show on a destroyed app-open ad");
    }

    void Destroy() override {
        {
            std::lock_guard lock(core_->mutex);
            if (!destroyed_) {
                // Set before any later main-thread work, so a presentation already posted sees it
                // through destroyed() and does not put the advertisement up.
                destroyed_ = true;
                events_ = {};
                --core_->counts.appOpenAdsLive;
                // An advertisement destroyed on the screen leaves it, and the application goes on.
                core_->PostMainWork([core = core_, self = shared_from_this()] {
                    if (core->onScreen != self) return;
                    core->onScreen = nullptr;
                    if (core->screens) core->screens->HideFullScreen();
                    core->SetAppPaused(false);
                });
                return;
            }
        }
        core_->Misuse("Destroy on a destroyed app-open ad");
    }

    const std::string& adUnitId() const { return adUnitId_; }
    // Locks the mutex itself, so code already holding it must read destroyed_ directly.
    bool destroyed() const {
        std::lock_guard lock(core_->mutex);
        return destroyed_;
    }

    // On a worker, after the close button: the dismissal is reported, then the application resumes.
    void FinishDismiss() {
        FullScreenContentEvents events;
        {
            std::lock_guard lock(core_->mutex);
            if (destroyed_) return;
            events = events_;
        }
        if (events.onAdFullScreenContentClosed) events.onAdFullScreenContentClosed();
        // Locked a second time because the handler above had to run unlocked and PostMainWork
        // needs the mutex.
        std::lock_guard lock(core_->mutex);
        core_->PostMainWork([core = core_] { core->SetAppPaused(false); });
    }

private:
    // Needs the mutex for the clock offset. The limit itself still counts as valid: loaded at 100
    // with a lifetime of 14400, the advertisement can be shown at 14500 and has expired just
    // after.
    bool Expired() const { return core_->Now() > loadedAt_ + core_->options.appOpenLifetimeSeconds; }

    // On a worker.
    void FinishPresent(const StandinPlan& plan, bool used) {
        FullScreenContentEvents events;
        std::optional<AdError> error;
        AdValue value;
        {
            std::lock_guard lock(core_->mutex);
            if (destroyed_ || core_->stopping) return;
            events = events_;
            // Being used outranks being expired, and both outrank the plan, so planning a Fill
            // cannot revive an old advertisement.
            if (used)
                error = AdError{AdErrorCode::AdAlreadyUsed, "The ad has already been shown"};
            else if (Expired())
                error = AdError{AdErrorCode::AdExpired, "The ad has expired"};
            else if (plan.outcome != StandinOutcome::Fill)
                error = AdError{AdErrorCode::InternalError, "The ad failed to present"};
            if (!error) {
                ++core_->counts.appOpenPresented;
                value = core_->DrawValue();
                core_->PostMainWork([core = core_, self = shared_from_this()] {
                    // The handle may have been destroyed between the job and this frame.
                    if (self->destroyed()) return;
                    // Set even without screens, so isFullScreenAdShowing and CloseFullScreenAd
                    // work in a test that draws nothing.
                    core->onScreen = self;
                    if (core->screens)
                        core->screens->ShowFullScreen(self->adUnitId(), [core] { core->CloseFullScreen(); });
                    // Copied out of the lock so the world is told of the pause without the mutex
                    // held. The setting is read now, so a change made after Show still counts.
                    bool pause;
                    {
                        std::lock_guard lock(core->mutex);
                        pause = core->pauseOnFullScreen;
                    }
                    if (pause) core->SetAppPaused(true);
                });
            }
        }
        if (error) {
            if (events.onAdFullScreenContentFailed) events.onAdFullScreenContentFailed(*error);
            return;
        }
        // Raised straight from the job, so a handler can hear that the advertisement opened before
        // the main thread has put it up.
        if (events.onAdFullScreenContentOpened) events.onAdFullScreenContentOpened();
        if (events.onAdImpressionRecorded) events.onAdImpressionRecorded();
        if (events.onAdPaid) events.onAdPaid(value);
    }

    std::shared_ptr<Core> core_;
    const std::string adUnitId_;
    const double loadedAt_;
    // Under core_->mutex.
    bool destroyed_ = false;
    bool shown_ = false;
    FullScreenContentEvents events_;
};

void StandinAdsSdk::Core::CloseFullScreen() {
    // Clearing the slot first makes a second press in the same frame find nothing and return, so
    // one showing queues one Dismiss job. From here isFullScreenAdShowing is false, though the
    // screen is still drawn until the posted work runs.
    std::shared_ptr<StandinAppOpenAd> ad = std::exchange(onScreen, nullptr);
    if (!ad) return;
    std::lock_guard lock(mutex);
    // The screen goes in the next frame's work: the button that closes it is still pressing.
    PostMainWork([this] {
        if (screens) screens->HideFullScreen();
    });
    std::weak_ptr<StandinAppOpenAd> weak = ad;
    Submit(StandinJob::Dismiss, [weak](const StandinPlan&) {
        if (auto self = weak.lock()) self->FinishDismiss();
    });
}

// --- The SDK ----------------------------------------------------------------------------------------------

StandinAdsSdk::StandinAdsSdk(Options options) : core_(std::make_shared<Core>(std::move(options))) {
    uint64_t seed = core_->options.seed;
    // Zero asks for a fresh seed: two draws fill the upper and lower 32 bits.
    if (seed == 0) seed = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    core_->random.seed(seed);
    // A negative count is treated as 0, and a build without threads ignores the option.
    const int workers = kThreadsAvailable ? std::max(0, core_->options.workerThreads) : 0;
    // Decided before the workers start and before a job can be submitted, which is why it is read
    // later without the mutex.
    core_->jobsOnMainThread = workers == 0;
    for (int i = 0; i < workers; ++i)
        core_->workers.emplace_back([core = core_.get()] { core->WorkerLoop(); });
}

// Stops the workers first and empties the queues afterwards, so nothing runs while they are being
// cleared. Joining waits for a job in progress, callbacks included, so this must not run on a
// worker, which would be waiting for itself.
StandinAdsSdk::~StandinAdsSdk() {
    std::deque<Core::Job> dropped;
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->wake.notify_all();
        core_->finished.notify_all();
    }
    for (std::thread& worker : core_->workers)
        worker.join();
    core_->workers.clear();
    std::vector<std::function<void()>> work, actions;
    {
        // Locked although the workers are gone, because handles that outlive the SDK share this
        // Core and may be in use on other threads.
        std::lock_guard lock(core_->mutex);
        dropped.swap(core_->jobs);
        work.swap(core_->mainWork);
        actions.swap(core_->actions);
    }
    // What they hold (handles, callbacks) goes here, outside the lock.
    dropped.clear();
    core_->onScreen = nullptr;
    // The entity stays in the world, but without a core its Update does nothing.
    if (core_->screens) core_->screens->core = nullptr;
    core_->screens = nullptr;
    core_->world = nullptr;
}

// Builds the entity in a detached tree and gives the screens their core before the tree joins the
// world, so they are connected from their first update. It sets main-thread fields without a lock
// and belongs on that thread.
void StandinAdsSdk::Attach(World& world) {
    // In the persistent scene, the screens stay across scene changes like the manager that uses them.
    DetachedTree tree(&world);
    Entity* root = tree.Add("StandinAds", nullptr);
    auto* screens = root->AddComponent<StandinAdsScreens>();
    screens->core = core_;
    world.Attach(std::move(tree), nullptr, world.persistentScene());
    core_->world = &world;
    core_->screens = screens;
}

// A plan is used up when a request is submitted, not when its job runs, so it has to be queued
// before the call it is meant for.
void StandinAdsSdk::PlanNext(StandinJob kind, StandinPlan plan) {
    std::lock_guard lock(core_->mutex);
    core_->plans[size_t(kind)].push_back(plan);
}

void StandinAdsSdk::SetAppPauseOnFullScreenContent(bool pause) {
    std::lock_guard lock(core_->mutex);
    core_->pauseOnFullScreen = pause;
}

// Kept for requestConfiguration to return; the jobs do not consult it.
void StandinAdsSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(core_->mutex);
    core_->configuration = configuration;
}

// The completion is called on failure too, with a status that has not been set to Ready, and it
// runs wherever the job runs.
void StandinAdsSdk::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lock(core_->mutex);
    ++core_->counts.initializations;
    core_->Submit(StandinJob::Initialize,
                  [core = core_.get(), onComplete = std::move(onComplete)](const StandinPlan& plan) {
                      InitializationStatus status;
                      if (core->options.applicationId.empty()) {
                          status.description = "No application identifier";
                      } else if (plan.outcome == StandinOutcome::NetworkError) {
                          status.description = "Network error";
                      } else {
                          // NoFill ends here as well as Fill, since a missing fill says nothing
                          // about initialisation.
                          status.state = AdapterState::Ready;
                          status.description = "Ready";
                      }
                      if (onComplete) onComplete(status);
                  });
}

// Reserves a place on the screens at once, under an id shared with the view; the banner is asked
// to show after a load has filled. The size argument is ignored. Because it touches the screens
// directly, it must be called on the main thread.
std::shared_ptr<BannerView> StandinAdsSdk::CreateBannerView(const std::string& adUnitId, AdSize,
                                                            AdPosition position) {
    uint64_t id;
    {
        std::lock_guard lock(core_->mutex);
        id = core_->nextHandleId++;
        ++core_->counts.bannersCreated;
        ++core_->counts.bannersLive;
    }
    if (core_->screens) core_->screens->AddBanner(id, position);
    return std::make_shared<StandinBannerView>(core_, id, adUnitId);
}

// Hands the callback either an advertisement and no error, or a null pointer and an error. The
// orientation and the request are ignored.
void StandinAdsSdk::LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation, const AdRequest&,
                                  AppOpenAdLoadCallback onLoaded) {
    std::lock_guard lock(core_->mutex);
    ++core_->counts.appOpenLoads;
    std::weak_ptr<Core> weak = core_;
    core_->Submit(StandinJob::AppOpenLoad,
                  [weak, adUnitId, onLoaded = std::move(onLoaded)](const StandinPlan& plan) {
                      std::shared_ptr<Core> core = weak.lock();
                      if (!core) return;
                      std::shared_ptr<StandinAppOpenAd> ad;
                      std::optional<AdError> error;
                      {
                          std::lock_guard lock(core->mutex);
                          if (core->stopping) return;
                          if (adUnitId.empty())
                              error = InvalidIdentifier();
                          else if (core->options.applicationId.empty())
                              error = NotInitialized();
                          else if (plan.outcome != StandinOutcome::Fill)
                              error = ErrorFor(plan.outcome);
                          if (!error) {
                              // The lifetime counts from the end of the load, not from the
                              // request, so a slow load does not shorten it.
                              ad = std::make_shared<StandinAppOpenAd>(core, adUnitId, core->Now());
                              ++core->counts.appOpenAdsLive;
                          }
                      }
                      // Called after the lock is released, so the callback may subscribe to or
                      // show the advertisement right away.
                      if (onLoaded) onLoaded(std::move(ad), error);
                  });
}

void StandinAdsSdk::ExecuteInUpdate(std::function<void()> action) {
    // Calling an empty function would throw in the middle of the frame's work, so it is dropped
    // here.
    if (!action) return;
    std::lock_guard lock(core_->mutex);
    core_->actions.push_back(std::move(action));
}

// Counts jobs still in the queue, released or not; one that a worker has already taken is not
// included.
size_t StandinAdsSdk::PendingJobs() const {
    std::lock_guard lock(core_->mutex);
    return core_->jobs.size();
}

size_t StandinAdsSdk::PendingJobs(StandinJob kind) const {
    std::lock_guard lock(core_->mutex);
    return size_t(std::count_if(core_->jobs.begin(), core_->jobs.end(),
                                [&](const Core::Job& j) { return j.kind == kind; }));
}

bool StandinAdsSdk::Step() {
    return core_->Step(nullptr);
}

bool StandinAdsSdk::Step(StandinJob kind) {
    return core_->Step(&kind);
}

// Looks at the queue afresh after each job, so follow-up jobs run as well: a load whose callback
// calls Show also gets its Present job run. A callback that always asks for another load would
// keep this from ending. Main-thread work is not run here.
void StandinAdsSdk::RunAllJobs() {
    while (Step()) {
    }
}

// Moves the clock used for expiry. Job delays are measured on the real clock and do not get
// shorter.
void StandinAdsSdk::AdvanceClock(double seconds) {
    std::lock_guard lock(core_->mutex);
    core_->clockOffset += seconds;
}

void StandinAdsSdk::RunMainThreadWork() {
    core_->RunMainThreadWork();
}

void StandinAdsSdk::CloseFullScreenAd() {
    core_->CloseFullScreen();
}

// Follows the main-thread work, not the events: it turns true when the presentation is carried out
// there. Read without the mutex, so on the main thread.
bool StandinAdsSdk::isFullScreenAdShowing() const {
    return core_->onScreen != nullptr;
}

StandinAdsSdk::Counts StandinAdsSdk::counts() const {
    std::lock_guard lock(core_->mutex);
    return core_->counts;
}

bool StandinAdsSdk::appPauseOnFullScreenContent() const {
    std::lock_guard lock(core_->mutex);
    return core_->pauseOnFullScreen;
}

RequestConfiguration StandinAdsSdk::requestConfiguration() const {
    std::lock_guard lock(core_->mutex);
    return core_->configuration;
}

// --- Screens ----------------------------------------------------------------------------------------------
// (the drawing is in StandinAdsScreens.cpp; these are the screens' ties to the core)

void StandinAdsScreens::Update() {
    if (core) core->RunMainThreadWork();
}

void StandinAdsScreens::OnDestroy() {
    if (!core) return;
    // If Attach has since installed newer screens, the shared state is theirs and must stay as it
    // is.
    if (core->screens == this) {
        core->screens = nullptr;
        core->world = nullptr;
        core->onScreen = nullptr;
        core->pausedTheApp = false;
    }
    core = nullptr;
}

}  // namespace mh
