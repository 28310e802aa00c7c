/*
 * Turns the button into a one-line text field. A touch released inside opens the keyboard, whose
 * input reaches text_ through insertText and deleteBackward; changed then refreshes the labels and
 * tells the delegate. g_focused is shared by all boxes, so opening one closes the box that had the
 * keyboard before. Text is UTF-8 and is limited and deleted by whole code points, never by single
 * bytes.
 */
#include "engine/ui/edit_box.h"

#include "engine/scene/text_input.h"
#include "engine/text/label_ttf.h"

namespace engine {

namespace {

// The box holding the keyboard; it is told when another box takes it.
EditBox* g_focused = nullptr;

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). An accented letter
// stored as C3 A9 counts once.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `chars` code points of s.
std::string firstCodePoints(const std::string& s, size_t chars) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut falls on the first byte of the code point after the limit, so a multi-byte
            // character stays whole. A string with fewer code points is returned unchanged.
            if (n == chars) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

}  // namespace

RefPtr<EditBox> EditBox::create(Size size, const std::string& background) {
    RefPtr<EditBox> box(new EditBox());
    // Holds back both the button layout and refreshLabels until the size and background are
    // stored.
    box->building_ = true;
    box->setMargins(0, 0);
    box->setTitleForState("", ControlState::Normal);
    if (!background.empty()) box->setBackgroundFrameForState(background, ControlState::Normal);
    box->setPreferredSize(size);
    box->building_ = false;
    box->needsLayout();
    return box;
}

EditBox::EditBox() {
    zoomOnTouchDown_ = false;
    // The button passes itself as sender, so the cast back to EditBox holds for this handler.
    addHandler(ControlEvent::TouchUpInside,
               [](Node* sender, ControlEvent) { static_cast<EditBox*>(sender)->openKeyboard(); });
}

EditBox::~EditBox() {
    // The keyboard callbacks hold a plain pointer to this box, so input must stop before the box
    // is gone. The delegate is not told here.
    if (g_focused == this) {
        g_focused = nullptr;
        TextInput::stop();
    }
}

void EditBox::needsLayout() {
    // The button layout goes first because it sets the content size that refreshLabels uses to
    // place the text.
    ControlButton::needsLayout();
    if (!building_) refreshLabels();
}

void EditBox::refreshLabels() {
    Size size = getContentSize();
    const std::string font = fontName_.empty() ? "Helvetica" : fontName_;
    // Both labels are made once and then updated in place, unlike the title label, which every
    // layout replaces.
    if (!textLabel_) {
        textLabel_ = LabelTTF::create();
        addChild(textLabel_, 2);
    }
    if (!placeholderLabel_) {
        placeholderLabel_ = LabelTTF::create();
        addChild(placeholderLabel_, 2);
    }
    auto* text = static_cast<LabelTTF*>(textLabel_.get());
    auto* hint = static_cast<LabelTTF*>(placeholderLabel_.get());
    text->setFontName(font);
    text->setFontSize(fontSize_);
    text->setString(text_);
    text->setColor(fontColor_);
    hint->setFontName(font);
    hint->setFontSize(placeholderSize_);
    hint->setString(placeholder_);
    hint->setColor(placeholderColor_);
    for (LabelTTF* l : {text, hint}) {
        l->setAnchorPoint({0, 0.5f});
        l->setPosition(kPadding, size.height / 2);
    }
    // Exactly one of the two labels is visible, depending on whether there is text.
    text->setVisible(!text_.empty());
    hint->setVisible(text_.empty());
}

void EditBox::changed() {
    refreshLabels();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::setText(const std::string& utf8) {
    // A maxLength_ of 0 means no limit.
    std::string t = maxLength_ > 0 ? firstCodePoints(utf8, static_cast<size_t>(maxLength_)) : utf8;
    // Setting the same text again, after the cut, does not notify the delegate.
    if (t == text_) return;
    text_ = std::move(t);
    changed();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    refreshLabels();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size > 0 ? size : 12;
    refreshLabels();
}

void EditBox::setFontColor(Color3B c) {
    fontColor_ = c;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
    placeholder_ = utf8;
    refreshLabels();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderSize_ = size > 0 ? size : 12;
    refreshLabels();
}

void EditBox::setPlaceholderFontColor(Color3B c) {
    placeholderColor_ = c;
    refreshLabels();
}

void EditBox::setMaxLength(int chars) {
    maxLength_ = chars > 0 ? chars : 0;
    // Applies the new limit to the present text; the delegate hears of it only if something was
    // cut off.
    setText(text_);
}

void EditBox::openKeyboard() {
    if (editing_) return;
    // The other box must close before TextInput::start, because its closeKeyboard calls
    // TextInput::stop, which would end the new session.
    if (g_focused && g_focused != this) g_focused->closeKeyboard();
    g_focused = this;
    editing_ = true;
    TextInput::start([this](const std::string& t) { insertText(t); },
                     [this](TextInput::Key k) {
                         if (k == TextInput::Key::Backspace)
                             deleteBackward();
                         else
                             pressReturn();
                     });
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_) return;
    // Cleared before the delegate is called, so a closeKeyboard call from there returns at once.
    editing_ = false;
    if (g_focused == this) {
        g_focused = nullptr;
        TextInput::stop();
    }
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& utf8) {
    std::string clean;
    for (char c : utf8)
        if (c != '\n' && c != '\r') clean += c;
    if (clean.empty()) return;
    if (maxLength_ > 0) {
        size_t have = codePoints(text_);
        if (have >= static_cast<size_t>(maxLength_)) return;
        // Only the remaining room is filled: with a limit of 5 and 3 code points present, a paste
        // of 4 adds its first 2.
        clean = firstCodePoints(clean, static_cast<size_t>(maxLength_) - have);
    }
    text_ += clean;
    changed();
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    // i now stands on the first byte of the last code point. For "a" plus a three-byte character,
    // i moves from 3 to 1 and all three bytes go.
    text_.erase(i);
    changed();
}

void EditBox::pressReturn() {
    // The delegate may release the box when editing ends, and this reference keeps it alive for
    // the editBoxReturn call.
    RefPtr<EditBox> keep(this);
    closeKeyboard();
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::onExit() {
    // A box that leaves the scene gives up the keyboard, and the delegate gets its end-of-editing
    // call.
    closeKeyboard();
    ControlButton::onExit();
}

}  // namespace engine
