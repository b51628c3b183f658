// The value field (Enter on a selected key): its time and value typed in, Tab between them,
// Enter sets the key, Escape leaves it as it was.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>

#include "editor/editingkeys.h"

namespace {

// The digit or sign a key types into the value field, if any.
std::optional<char> typed(int key) {
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<char>('0' + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return static_cast<char>('0' + (key - GLFW_KEY_KP_0));
    if (key == GLFW_KEY_PERIOD || key == GLFW_KEY_KP_DECIMAL) return '.';
    if (key == GLFW_KEY_MINUS || key == GLFW_KEY_KP_SUBTRACT) return '-';
    if (key == GLFW_KEY_E) return 'e';
    return std::nullopt;
}

}  // namespace

bool Editor::onValueFieldKey(int key, int mods) {
    if (!valueField) return false;
    std::string& text = valueField->editingTime ? valueField->time : valueField->value;
    if (key == GLFW_KEY_ESCAPE) {
        valueField.reset();
    } else if (key == GLFW_KEY_TAB) {
        valueField->editingTime = !valueField->editingTime;
    } else if (key == GLFW_KEY_BACKSPACE) {
        if (!text.empty()) text.pop_back();
    } else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
        // Both fields are read as the score file reads numbers.
        const ScoreParse read =
            parseScore("channel A0\n" + valueField->time + " " + valueField->value + " step\n", "the value field");
        if (!read.score || read.score->channelsA[0].keys.size() != 1) {
            say("Not a number: " + valueField->time + " / " + valueField->value);
            return true;
        }
        const Keyframe entered = read.score->channelsA[0].keys[0].key;
        const ValueField field = *valueField;
        valueField.reset();
        applyEdit(setKey(score(), field.key, entered.time, entered.value));
        say("Key of " + channelId(field.key.list, field.key.channel) + " set to time " + scoreNumber(entered.time) +
            ", value " + scoreNumber(entered.value));
    } else if (const std::optional<char> c = typed(key); c && !ctrl(mods)) {
        text += *c;
    }
    // While the field is open every key is its own.
    return true;
}
