// The value field (Enter on a selected key): its time and value typed in, Tab between them,
// Enter sets the key, Escape leaves it as it was. The editing of each text is a TextField's;
// this room maps the keys to it and sets the key.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>

#include "editor/scoreediting/editingkeys.h"
#include "logger/logger.h"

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

// The cursor and deleting keys of a text field.
std::optional<TextField::Key> fieldKey(int key) {
    switch (key) {
        case GLFW_KEY_LEFT:
            return TextField::Key::Left;
        case GLFW_KEY_RIGHT:
            return TextField::Key::Right;
        case GLFW_KEY_HOME:
            return TextField::Key::Home;
        case GLFW_KEY_END:
            return TextField::Key::End;
        case GLFW_KEY_BACKSPACE:
            return TextField::Key::Backspace;
        case GLFW_KEY_DELETE:
            return TextField::Key::Delete;
        default:
            return std::nullopt;
    }
}

}  // namespace

void Editor::onValueFieldKey(KeyAction action, int key, int mods) {
    if (!valueField) return;
    TextField& text = valueField->editingTime ? valueField->time : valueField->value;
    if (action == KeyAction::FieldSet) {
        setFromValueField();
        return;
    }
    // The reason a number was refused stands until the field is touched again.
    valueField->error.clear();
    switch (action) {
        case KeyAction::FieldCancel:
            valueField.reset();
            break;
        case KeyAction::FieldSwitch:
            valueField->editingTime = !valueField->editingTime;
            // As in any form, the field Tab goes to is selected whole.
            (valueField->editingTime ? valueField->time : valueField->value).selectAll();
            break;
        case KeyAction::FieldMove:
        case KeyAction::FieldErase:
            if (const std::optional<TextField::Key> move = fieldKey(key)) text.press(*move, shift(mods));
            break;
        case KeyAction::FieldType:
            if (const std::optional<char> c = typed(key)) text.type(*c);
            break;
        default:
            break;
    }
}

void Editor::setFromValueField() {
    const ScoreNumberReading time = valueField->time.number();
    const ScoreNumberReading value = valueField->value.number();
    if (!time.value || !value.value) {
        // The field stays open with the reason in it, and the cursor goes to the text at fault.
        const bool timeWrong = !time.value;
        const TextField& wrong = timeWrong ? valueField->time : valueField->value;
        valueField->error = (timeWrong ? "time '" : "value '") + wrong.text() + "' " +
                            (timeWrong ? time.problem : value.problem);
        valueField->editingTime = timeWrong;
        LOG(Warning) << "Value field: " << valueField->error;
        return;
    }
    const KeyRef ref = valueField->key;
    valueField.reset();
    applyEdit(setKey(score(), ref, *time.value, *value.value));
    say("Key of " + channelId(ref.list, ref.channel) + " set to time " + scoreNumber(*time.value) + ", value " +
        scoreNumber(*value.value));
}
