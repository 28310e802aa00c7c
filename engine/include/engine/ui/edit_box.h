#pragma once
// A one-line text-entry box: a nine-slice background, the text (system font) or, while the text
// is empty, a placeholder with its own font size and colour. Releasing a touch on the box gives
// it the keyboard through TextInput (SDL text input on the desktop; tests deliver text the same
// way); the return key hands the text to the delegate and gives the keyboard up.
//
// It is a ControlButton, so a modal dialog forwards touches to it like to its buttons.

#include <string>

#include "engine/ui/control_button.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public ControlButton {
public:
    // background: file name or sprite-frame name of the stretched picture ("" for none).
    static RefPtr<EditBox> create(Size size, const std::string& background);
    ~EditBox() override;

    // Replaces the text (cut to the maximum length); tells the delegate of a change.
    void setText(const std::string& utf8);
    const std::string& getText() const { return text_; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setFontColor(Color3B c);
    Color3B getFontColor() const { return fontColor_; }
    void setPlaceHolder(const std::string& utf8);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(Color3B c);
    // In characters (UTF-8 code points); 0 = no limit.
    void setMaxLength(int chars);
    int getMaxLength() const { return maxLength_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Keyboard focus: one box at a time has it.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }

    // What the keyboard does (also callable directly).
    void insertText(const std::string& utf8);
    void deleteBackward();
    void pressReturn();

    // The labels showing the text and the placeholder.
    Node* getTextLabel() const { return textLabel_.get(); }
    Node* getPlaceholderLabel() const { return placeholderLabel_.get(); }

    void needsLayout() override;
    void onExit() override;

    // Space between the frame and the text, in points.
    static constexpr float kPadding = 10;

protected:
    EditBox();
    void refreshLabels();
    void changed();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Color3B fontColor_{0, 0, 0};
    std::string placeholder_;
    float placeholderSize_ = 12;
    Color3B placeholderColor_{166, 166, 166};
    int maxLength_ = 0;
    bool editing_ = false;
    EditBoxDelegate* delegate_ = nullptr;
    RefPtr<Node> textLabel_, placeholderLabel_;
};

}  // namespace engine
