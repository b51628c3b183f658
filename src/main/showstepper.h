#pragma once
// The one way the show is stepped when a frame must depend only on its time: kept steps of
// the simulation at the times a driver chooses (the grid of show time it steps on), and
// frames at any exact time drawn as one more step that is undone afterwards. The offline
// renderer (ShowRenderer) and the editor both step through it; each keeps its own books
// of which steps it took (the editor adds its copies of the state at every beat).
//
// Time is handed in: construction places show time 0 at clock 0, and every step is the
// production's Demo::step, so the clock reading given to each step is the show time itself
// and "AppInfo" holds exactly float(show time), whether the production plays or not (the
// editor's follows its transport).
//
// Ownership and state: refers to the Demo, which must outlive it; owns one SimulationState
// (the copy a drawn frame is undone with). Every operation needs the Demo's GL context
// current and the Demo started (`initialized`). Events are never polled here.

#include <functional>

#include "main/simulationstate.h"

class PassTimer;

class Demo;

class ShowStepper {
public:
    explicit ShowStepper(Demo& demo);
    ShowStepper(const ShowStepper&) = delete;
    ShowStepper& operator=(const ShowStepper&) = delete;

    // One kept step at show time `time`: the production's update at that time, then the
    // "AppInfo" upload (with "ScoreValues") that its render would have made, so the next
    // step's passes see this step's time whether or not a frame is drawn. Draws nothing,
    // and no pass timer measures it.
    void keep(double time);
    // One kept step at `time`, drawn: the update, then the render (which uploads "AppInfo").
    // `inspect` runs after the render, while its results are in place. `timer`, when given,
    // measures the frame's passes (the measuring driver's; not owned).
    void keepDrawn(double time, const std::function<void()>& inspect = {}, PassTimer* timer = nullptr);
    // The frame at `time`: one more step, drawn, then undone, so the kept state never holds
    // it. `update` makes the step's update (the production's advance at `time` unless one
    // is given: the editor sets tracks or sliders around it); `inspect` runs after the
    // render, while its results are in place. `timer`, when given, measures the render's
    // passes (and the default update's); an `update` of the driver's own passes it to its
    // step itself.
    void drawUndone(double time, const std::function<void()>& update = {}, const std::function<void()>& inspect = {},
                    PassTimer* timer = nullptr);

private:
    Demo& demo;
    SimulationState frameGuard;
};
