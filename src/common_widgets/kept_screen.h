// A main screen that the shell may keep, hidden, while another one is
// shown, instead of making it anew at the next visit: making a screen over
// a large clinic costs far more than showing one again. Arriving at a kept
// screen must look exactly as arriving at a new one: what the last visit
// left (typed search, scrolling, selection, the page) goes back to how a
// new screen starts. What its stores told meanwhile it has followed while
// hidden, as any screen follows its stores.
#pragma once

namespace kalvo {

class KeptScreen {
public:
    virtual ~KeptScreen() = default;
    // Called each time the kept screen is about to be shown again.
    virtual void showAsNew() = 0;
};

}  // namespace kalvo
