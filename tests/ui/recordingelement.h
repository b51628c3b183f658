#pragma once
// Elements that write every call they receive into a shared journal, so that tests can
// check which element heard what, and in which order.

#include <string>
#include <vector>

#include "ui/uimouseawareelement.h"
#include "ui/uivboxlayout.h"

using Journal = std::vector<std::string>;

class RecordingElement : public UiElement {
public:
    RecordingElement(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}

    void onCursorPos(int x, int y) override {
        journal.push_back(name + " cursor " + std::to_string(x) + " " + std::to_string(y));
    }
    void onMouseButton(int button, int action, int mods) override {
        journal.push_back(name + " button " + std::to_string(button) + " " + std::to_string(action) + " " +
                          std::to_string(mods));
    }
    void updateHover() override { journal.push_back(name + " updateHover"); }
    void clearMark() override {
        UiElement::clearMark();
        journal.push_back(name + " clearMark");
    }
    void layout() override { journal.push_back(name + " layout"); }
    void update() override { journal.push_back(name + " update"); }
    void draw(NVGcontext*) override { journal.push_back(name + " draw"); }

private:
    Journal& journal;
    std::string name;
};

// A vertical box that records its decoration hook.
class RecordingBox : public UiVBoxLayout {
public:
    explicit RecordingBox(Journal& journal) : journal(journal) {}
    void drawDecoration(NVGcontext*) override { journal.push_back("box decoration"); }

private:
    Journal& journal;
};
