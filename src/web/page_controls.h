// The page's controls: a small control layer of our own in place of the web
// page framework's control classes. A control keeps its position, size, font,
// visibility and value; the page renderer (page_html) turns them into HTML and
// the form reader (form_submit) writes the visitor's submitted values back.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zora {

// Texts of controls are single-byte Windows-1252 strings, like the catalogue
// data they show; the HTTP layer converts to and from UTF-8.

enum class TControlKind { Label, Edit, ComboBox, ListBox, CheckBox, Button, URL, ImageFile };

struct TIWFont {
  int size_pt = 10;
  bool bold = false;
  unsigned color_rgb = 0x000000;  // 0xRRGGBB
};

struct TIWControl {
  TIWControl(TControlKind kind, std::string name) : Kind(kind), Name(std::move(name)) {}
  virtual ~TIWControl() = default;
  TIWControl(const TIWControl&) = delete;
  TIWControl& operator=(const TIWControl&) = delete;

  const TControlKind Kind;
  const std::string Name;  // designer name, also the HTML id and form field name
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  TIWFont Font;

  void SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
  }
};

struct TIWLabel : TIWControl {
  explicit TIWLabel(std::string name) : TIWControl(TControlKind::Label, std::move(name)) {}
  std::string Caption;
  std::string ForControl;  // the control this label names (rendered as <label for>); empty: none
};

struct TIWEdit : TIWControl {
  explicit TIWEdit(std::string name) : TIWControl(TControlKind::Edit, std::move(name)) {}
  std::string Text;
  bool PasswordPrompt = false;  // characters masked; the text is never sent back to the browser
  bool Utf8Text = false;        // Text holds UTF-8 as the browser sent it, not Windows-1252
};

// Drop-down list (ComboBox) or list box: items and the selected index (-1: none).
struct TIWListControl : TIWControl {
  TIWListControl(TControlKind kind, std::string name) : TIWControl(kind, std::move(name)) {}
  std::vector<std::string> Items;
  int ItemIndex = -1;
  bool RequireSelection = true;
  std::string NoSelectionText = "-- No Selection --";
  std::string LabelText;  // a label read by screen readers only, for a list the page shows uncaptioned
  std::function<void()> OnChange;  // fires on a change; the drop-down then submits at once

  bool HasSelection() const { return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()); }
};

struct TIWComboBox : TIWListControl {
  explicit TIWComboBox(std::string name) : TIWListControl(TControlKind::ComboBox, std::move(name)) {}
};

struct TIWListbox : TIWListControl {
  explicit TIWListbox(std::string name) : TIWListControl(TControlKind::ListBox, std::move(name)) {}
};

struct TIWCheckBox : TIWControl {
  explicit TIWCheckBox(std::string name) : TIWControl(TControlKind::CheckBox, std::move(name)) {}
  std::string Caption;
  bool Checked = false;
};

struct TIWButton : TIWControl {
  explicit TIWButton(std::string name) : TIWControl(TControlKind::Button, std::move(name)) {}
  std::string Caption;
  std::function<void()> OnClick;
};

// A link that opens its target in a new browser window.
struct TIWURL : TIWControl {
  explicit TIWURL(std::string name) : TIWControl(TControlKind::URL, std::move(name)) {}
  std::string Caption;
  std::string URL;
  bool ToolBar = false;
  bool Resizable = true;
  bool ScrollBars = true;
};

// A picture shown from a URL, drawn at the control's size, no border.
struct TIWImageFile : TIWControl {
  explicit TIWImageFile(std::string name) : TIWControl(TControlKind::ImageFile, std::move(name)) {}
  std::string URL;
  bool BorderOn = false;
  std::string AlternateText;  // what the picture shows, for those who cannot see it (Windows-1252)
};

}  // namespace zora
