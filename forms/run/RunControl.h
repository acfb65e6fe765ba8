#pragma once

// What a run asks of whoever started it; the main window answers from its progress window and
// its question.
class RunControl {
public:
    // The user has asked the run to stop; looked at before each document.
    virtual bool stopAsked() = 0;
    // Asked after a shown document: whether the run goes on to the next.
    virtual bool goOn() = 0;

protected:
    ~RunControl() = default;
};
