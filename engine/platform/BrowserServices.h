#pragma once
// The device services of a browser page: each analytics event is printed to the console and kept
// as one JSON line in the page's `velmoraAnalytics` list (which a test reads from JavaScript);
// haptic pulses vibrate where the browser can (`navigator.vibrate`; Safari cannot, and then the
// pulse is silent, not an error). The log already reaches the console through standard output.
namespace Engine {

class BrowserServices {
public:
    static void Install();
    static void Uninstall();
};

} // namespace Engine
