#pragma once
// The show stepped on its fixed grid of simulation steps (timegrid::StepGrid): the one
// statement of the grid the editor and the offline renderer (ShowRenderer) step on, the
// kept steps taken on it, and the frames drawn between them and undone (ShowStepper).
//
// It keeps the books of the last grid step whose state the simulation holds. A driver that
// copies the state at some steps (the editor, at the first step of every beat) is told of
// each kept step through `afterStep`; one that puts a copy back says which step it holds
// (resumeFrom), and stepping goes on from there. A seek is exact that way: restoring the
// copy of step k and taking steps k + 1 .. n gives the state of a continuous run to step n.
//
// Ownership and state: refers to the Demo, which must outlive it; owns the stepper (and with
// it the copy a drawn frame is undone with). Construction places show time 0 at clock 0 (see
// ShowStepper). Every operation needs the Demo's GL context current and the Demo started
// (`initialized`).

#include <chrono>
#include <cstdint>
#include <functional>

#include "main/showstepper.h"
#include "main/stepgrid.h"

class Demo;

class ShowSeeker {
public:
    // Steps `demo` on a grid from the start of its score's span.
    ShowSeeker(Demo& demo, double stepsPerSecond = timegrid::StepGrid::defaultStepsPerSecond);
    ShowSeeker(const ShowSeeker&) = delete;
    ShowSeeker& operator=(const ShowSeeker&) = delete;

    const timegrid::StepGrid& grid() const { return steps; }
    // The grid step whose state the simulation holds; -1 before the first step.
    int64_t lastStep() const { return last; }

    // Takes grid step k as a kept step (nothing drawn), then calls `afterStep`.
    void takeStep(int64_t k);
    // Takes grid step k drawn (ShowStepper::keepDrawn, measured by `timer` when given),
    // then calls `afterStep`.
    void takeStepDrawn(int64_t k, const std::function<void()>& inspect = {}, PassTimer* timer = nullptr);
    // Takes every grid step after the last one up to `toStep`, or as many as fit before
    // `deadline`; true when all were taken.
    bool stepUpTo(int64_t toStep,
                  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // The simulation holds the state of grid step k again (a copy was put back; -1: the
    // state before the first step): the next step taken is k + 1.
    void resumeFrom(int64_t k) { last = k; }

    // The frame at any `time`, drawn from the state of the last kept step and undone
    // (ShowStepper::drawUndone).
    void drawUndone(double time, const std::function<void()>& update = {}, const std::function<void()>& inspect = {},
                    PassTimer* timer = nullptr);
    // A kept step at a time off the grid (a span stepped at another rate): the books of the
    // grid are the caller's from then on.
    void keepOffGrid(double time) { stepper.keep(time); }

    // Called with k after every kept grid step k; empty by default.
    std::function<void(int64_t)> afterStep;

private:
    timegrid::StepGrid steps;
    ShowStepper stepper;
    int64_t last = -1;
};
