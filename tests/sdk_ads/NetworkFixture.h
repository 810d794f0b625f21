/*
 * Lets a test move a simulated ad network through time and compare what it reported as plain
 * strings. SetUp makes the host, Start builds the network and Record subscribes handlers to its
 * events; the test then alternates RunFor, which runs frames, with Take, which hands over the
 * strings gathered so far. Each event adds one entry to both journal and times, so the two share
 * indexes until Take empties them.
 */
#pragma once
// A headless host on the fixed clock with one simulated network whose every event
// is written, in the order it arrived, as a short text into a journal.
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Sdk::Testing {

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::MainThread::Clear();
        host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    }
    // The network is destroyed while the host still exists, the reverse of the order they were
    // made in.
    void TearDown() override {
        net.reset();
        host.reset();
        Engine::MainThread::Clear();
    }

    /// Fast, certain settings; a test changes what it is about.
    static AdNetworkConfig Quick() {
        // Fields not set here keep their defaults, and tests count on some of them, such as the
        // 0.012 revenue in the expected rewarded impressions.
        AdNetworkConfig c;
        c.loadLatencySeconds = 1.0;
        c.retrySeconds = 10.0;
        c.rewardedSeconds = 10.0;
        c.interstitialSeconds = 5.0;
        return c;
    }

    // Replaces an earlier network if there is one. The journal is not emptied, so a test that
    // starts twice calls Take in between.
    void Start(AdNetworkConfig config) {
        net = std::make_unique<SimulatedAdNetwork>(std::move(config));
        Record(*net);
    }

    void Record(IAdMediation& n) {
        // The handlers hold copies of this lambda, which carries just the fixture pointer, so they
        // stay valid after Record returns.
        auto add = [this](std::string s) {
            journal.push_back(std::move(s));
            times.push_back(Engine::Time::realtimeSinceStartup());
        };
        auto err = [](const char* what, const AdError& e) {
            return std::string(what) + "(" + std::to_string(e.code) + ")";
        };
        n.rewardedVideoOpened += [add] { add("rewardedOpened"); };
        n.rewardedVideoClosed += [add] { add("rewardedClosed"); };
        n.rewardedVideoAvailabilityChanged += [add](bool a) { add(a ? "available(true)" : "available(false)"); };
        n.rewardedVideoStarted += [add] { add("rewardedStarted"); };
        n.rewardedVideoEnded += [add] { add("rewardedEnded"); };
        n.rewardedVideoRewarded += [add](AdPlacementInfo p) {
            add("rewarded(" + p.rewardName + "," + std::to_string(p.rewardAmount) + "," + p.placementName + ")");
        };
        n.rewardedVideoShowFailed += [add, err](AdError e) { add(err("rewardedShowFailed", e)); };
        n.rewardedVideoClicked += [add](AdPlacementInfo p) { add("rewardedClicked(" + p.placementName + ")"); };
        n.interstitialReady += [add] { add("interstitialReady"); };
        n.interstitialLoadFailed += [add, err](AdError e) { add(err("interstitialLoadFailed", e)); };
        n.interstitialShowSucceeded += [add] { add("interstitialShowSucceeded"); };
        n.interstitialShowFailed += [add, err](AdError e) { add(err("interstitialShowFailed", e)); };
        n.interstitialClicked += [add] { add("interstitialClicked"); };
        n.interstitialOpened += [add] { add("interstitialOpened"); };
        n.interstitialClosed += [add] { add("interstitialClosed"); };
        n.bannerLoaded += [add] { add("bannerLoaded"); };
        n.bannerLoadFailed += [add, err](AdError e) { add(err("bannerLoadFailed", e)); };
        n.bannerClicked += [add] { add("bannerClicked"); };
        n.bannerScreenPresented += [add] { add("bannerPresented"); };
        n.bannerScreenDismissed += [add] { add("bannerDismissed"); };
        n.bannerLeftApplication += [add] { add("bannerLeftApplication"); };
        n.impressionSucceeded += [add](ImpressionData d) {
            char revenue[32] = "none";
            // %g drops trailing zeros, so 0.012 is written as 0.012 where std::to_string would
            // give 0.012000; without a revenue the text stays none.
            if (d.revenue) std::snprintf(revenue, sizeof revenue, "%g", *d.revenue);
            add("impression(" + d.adUnit + "," + revenue + ")");
        };
    }

    /// Runs frames until `seconds` more of the fixed clock have passed.
    void RunFor(double seconds) {
        const double until = Engine::Time::realtimeSinceStartup() + seconds;
        while (Engine::Time::realtimeSinceStartup() < until - 1e-9) host->RunFrame();
    }

    /// The journal since the last call.
    std::vector<std::string> Take() {
        // A moved-from vector has unspecified contents, so it is cleared explicitly before new
        // events arrive.
        auto out = std::move(journal);
        journal.clear();
        times.clear();
        return out;
    }

    std::unique_ptr<Engine::Host> host;
    std::unique_ptr<SimulatedAdNetwork> net;
    std::vector<std::string> journal;
    std::vector<double> times;
};

} // namespace Kestrune::Sdk::Testing
