#include "web/main_page.h"

#include <algorithm>
#include <chrono>

#include "base/text_helpers.h"
#include "base/utf8_text.h"
#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/forecast_run.h"
#include "plot/picture_output.h"
#include "web/email_list.h"
#include "web/password_hash.h"
#include "web/picture_keeper.h"
#include "web/server_log.h"

namespace zora {
namespace {

// The help link's red: the nearest darker red than pure red (contrast 3.99:1 on white) that
// reaches 4.5:1 for its size.
constexpr unsigned kRed = 0xEE0000;

void SetVisible(std::initializer_list<TIWControl*> controls, bool visible) {
  for (TIWControl* c : controls) c->Visible = visible;
}

// Runs of spaces collapsed to one; leading and trailing spaces stay.
std::string CollapseSpaces(const std::string& text) { return ReplaceAll("  ", " ", text); }

}  // namespace

TformMain::TformMain(std::shared_ptr<const TPageSettings> settings) : settings_(std::move(settings)) {
  controls_ = {&IWLabel1,   &IWEdit2,     &IWLabel3,     &IWEdit3,     &IWButton10,
               &IWLabel4,   &IWComboBox1, &IWLabel2,     &IWEdit1,     &IWCheckBox3,
               &IWButton17, &IWListbox1,  &IWCheckBox1,  &IWCheckBox2, &IWComboBox2,
               &IWButton2,  &IWURL1,      &IWImageFile1, &IWImageFile2};
  for (TIWControl* c : controls_) c->Font.bold = true;

  // Login form: visible at creation.
  IWLabel1.SetBounds(64, 77, 114, 16);
  IWLabel1.Caption = "e-Mail address";
  IWLabel1.ForControl = "IWEdit2";
  IWEdit2.SetBounds(208, 72, 233, 25);
  IWEdit2.Utf8Text = true;  // e-mail addresses are kept as typed, in any script
  IWLabel3.SetBounds(95, 117, 74, 16);
  IWLabel3.Caption = "Password";
  IWLabel3.ForControl = "IWEdit3";
  IWEdit3.SetBounds(207, 112, 233, 25);
  IWEdit3.PasswordPrompt = true;
  IWButton10.SetBounds(16, 152, 449, 41);
  IWButton10.Caption = "Click here";
  IWButton10.OnClick = [this] { IWButton10Click(); };

  // Search form: hidden until the visitor has logged in.
  IWLabel4.SetBounds(44, 7, 159, 16);
  IWLabel4.Caption = "Financial instruments";
  IWLabel4.ForControl = "IWComboBox1";
  IWComboBox1.SetBounds(211, 5, 158, 21);
  IWComboBox1.Items = {"Main indicators", "Stock Index"};
  IWComboBox1.ItemIndex = 0;
  IWComboBox1.OnChange = [this] { IWComboBox1Change(); };
  IWLabel2.SetBounds(45, 32, 167, 16);
  IWLabel2.Caption = "Fragment of the Name";
  IWLabel2.ForControl = "IWEdit1";
  IWEdit1.SetBounds(210, 32, 157, 21);
  IWCheckBox3.SetBounds(393, 32, 131, 21);
  IWCheckBox3.Caption = "case sensitive";
  IWCheckBox3.Checked = true;
  IWButton17.SetBounds(531, 25, 98, 33);
  IWButton17.Caption = "Search";
  IWButton17.OnClick = [this] { IWButton17Click(); };
  IWListbox1.SetBounds(6, 65, 481, 168);
  IWListbox1.Font.bold = false;
  IWListbox1.LabelText = "Matching instruments";
  IWCheckBox1.SetBounds(13, 257, 127, 21);
  IWCheckBox1.Caption = "Short term swing";
  IWCheckBox1.Checked = true;
  IWCheckBox1.Font.bold = false;
  IWCheckBox2.SetBounds(165, 257, 133, 21);
  IWCheckBox2.Caption = "Long term swing";
  IWCheckBox2.Checked = true;
  IWCheckBox2.Font.bold = false;
  IWComboBox2.SetBounds(345, 256, 201, 21);
  IWComboBox2.Items = {"forecast horizon: one week", "forecast horizon: two weeks"};
  IWComboBox2.ItemIndex = 1;
  IWComboBox2.Font.bold = false;
  IWComboBox2.LabelText = "Forecast horizon";
  IWButton2.SetBounds(14, 286, 427, 41);
  IWButton2.Caption = "Calculate (click here and wait 10-20 sec)";
  IWButton2.OnClick = [this] { IWButton2Click(); };
  IWURL1.SetBounds(456, 293, 86, 28);
  IWURL1.Caption = "Help???";
  IWURL1.Font = {12, true, kRed};
  IWImageFile1.SetBounds(11, 334, 471, 329);
  IWImageFile1.Font.bold = false;
  IWImageFile2.SetBounds(11, 511, 471, 329);
  IWImageFile2.Font.bold = false;
  SetVisible({&IWLabel4, &IWComboBox1, &IWLabel2, &IWEdit1, &IWCheckBox3, &IWButton17, &IWListbox1,
              &IWCheckBox1, &IWCheckBox2, &IWComboBox2, &IWButton2, &IWURL1, &IWImageFile1, &IWImageFile2},
             false);
}

TformMain::~TformMain() {
  IWAppFormDestroy();
  if (settings_->Pictures) settings_->Pictures->SessionEnded(std::move(pictures_));
}

TIWControl* TformMain::FindControl(const std::string& name) const {
  for (TIWControl* c : controls_)
    if (c->Name == name) return c;
  return nullptr;
}

void TformMain::IWAppFormCreate() {
  MatchList.clear();  // the chart slots are allocated with the page
  ReseedPictureRandom();
  try {
    // The search of the initial controls lists every record of the first
    // catalogue (the fragment is empty), hidden until the visitor logs in.
    // The list itself is read at the login; here the catalogue is opened and
    // counted, for the same alert (or error) the search gives.
    MatchList.clear();
    IWListbox1.Items.clear();
    IWListbox1.ItemIndex = -1;
    CatalogueFile = settings_->BaseDirectory +
                    (IWComboBox1.ItemIndex == 1 ? "Stock_Index.MIL" : "First_Trade.MIL");
    TBDFileLoader loader;
    loader.Open(CatalogueFile);
    if (loader.Count() == 0) ShowMessage("No matches!");
    list_deferred_ = true;
  } catch (...) {
    // A catalogue that cannot be read reaches the visitor as an alert; the
    // help link still gets its target.
    IWURL1.URL = settings_->HelpDocumentURL;
    throw;
  }
  IWURL1.URL = settings_->HelpDocumentURL;
}

void TformMain::IWAppFormDestroy() {
  MatchList.clear();
  MatchList.shrink_to_fit();
}

void TformMain::IWButton10Click() {
  std::optional<TPendingLogin> login = BeginLogin();
  if (!login) return;
  if (DeferPasswordCheck) {
    pending_login_ = std::move(login);
    return;
  }
  const bool match = VerifyAccessPassword(login->Password, settings_->CurrentAccessPasswordHash());
  FinishLogin(*login, match ? TPasswordVerdict::Match : TPasswordVerdict::NoMatch);
}

namespace {

std::string BackOffMessage(TLoginThrottle::Clock::duration wait) {
  const auto seconds = std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
  return "Too many failed logins; please wait " + std::to_string(seconds) + " seconds and try again.";
}

}  // namespace

std::optional<TPendingLogin> TformMain::BeginLogin() {
  TPendingLogin login;
  login.Email = Utf8Prefix(IWEdit2.Text, 255);
  login.Password = NormaliseAccessPassword(IWEdit3.Text);
  IWEdit3.Text.clear();  // the typed password is not kept
  // An address with control characters would break the one-address-a-line list.
  const bool email_ok = IsValidUtf8(login.Email) && !HasControlCharacters(login.Email) &&
                        IsEmailAddress(login.Email);
  if (email_ok) login.EmailKey = CaseFoldUtf8(login.Email);
  if (LoginThrottle) {
    // The check takes its place in the back-off before it runs, so checks at once get the
    // answers they would get one after the other.
    const auto wait = LoginThrottle->Reserve(ClientAddress, login.EmailKey);
    if (wait > TLoginThrottle::Clock::duration::zero()) {
      ShowMessage(BackOffMessage(wait));
      return std::nullopt;
    }
    login.Reserved = true;
  }
  if (!email_ok) {
    FinishLogin(login, TPasswordVerdict::NoMatch);
    return std::nullopt;
  }
  return login;
}

void TformMain::FinishLogin(const TPendingLogin& login, TPasswordVerdict verdict) {
  const bool email_ok = !login.EmailKey.empty();
  if (verdict == TPasswordVerdict::NotChecked) {
    // Too many checks waiting already: answered as the back-off answers.
    if (LoginThrottle && login.Reserved) LoginThrottle->Cancelled(ClientAddress, login.EmailKey);
    ShowMessage(BackOffMessage(LoginThrottle ? LoginThrottle->Base() : std::chrono::seconds(1)));
    return;
  }
  if (verdict == TPasswordVerdict::NoMatch) {
    if (LoginThrottle) {
      const int failures = LoginThrottle->Failed(ClientAddress, login.EmailKey);
      LogServerEvent("failed login from " + ClientAddress + " for \"" +
                     (email_ok ? login.Email : std::string("(not an address)")) + "\" (" +
                     std::to_string(failures) + " from this address)");
    }
    ShowMessage("Incorrect e-mail address or password!");
    return;
  }
  if (LoginThrottle) LoginThrottle->Succeeded(ClientAddress, login.EmailKey);
  if (settings_->EmailList) settings_->EmailList->Record(login.Email);
  else RecordEmailAddress(settings_->EmailListFile, login.Email);
  SetLoggedInView();
  if (list_deferred_) {
    list_deferred_ = false;
    Search(false);
  }
}

void TformMain::SetLoggedInView() {
  SetVisible({&IWLabel2, &IWEdit1, &IWListbox1, &IWCheckBox2, &IWCheckBox1, &IWComboBox2, &IWButton2,
              &IWButton17, &IWComboBox1, &IWLabel4, &IWURL1, &IWCheckBox3},
             true);
  SetVisible({&IWLabel1, &IWEdit2, &IWLabel3, &IWEdit3, &IWButton10}, false);
  logged_in_ = true;
  ++list_version_;
}

void TformMain::IWButton1Click() { Search(true); }

void TformMain::Search(bool alert_when_empty) {
  list_deferred_ = false;
  ++list_version_;
  MatchList.clear();
  match_scrambled_.clear();
  IWListbox1.Items.clear();
  IWListbox1.ItemIndex = -1;

  if (IWComboBox1.ItemIndex == 0) CatalogueFile = settings_->BaseDirectory + "First_Trade.MIL";
  else if (IWComboBox1.ItemIndex == 1) CatalogueFile = settings_->BaseDirectory + "Stock_Index.MIL";

  TBDFileLoader loader;  // closed when the search ends, also when reading fails
  loader.Open(CatalogueFile);
  const int count = loader.Count();  // throws for a catalogue that could not be opened
  const std::string fragment = CollapseSpaces(IWEdit1.Text);
  const bool case_sensitive = IWCheckBox3.Checked;
  const std::string fragment_upper = UpperCase1252(fragment);
  for (int i = 0; i < count; ++i) {
    CatalogueBuffer record{};
    loader.Read(record);
    const std::string name = CollapseSpaces(DisplayNameOf(record));
    bool match = fragment.empty() ||
                 (case_sensitive ? name.find(fragment) != std::string::npos
                                 : UpperCase1252(name).find(fragment_upper) != std::string::npos);
    if (match) {
      MatchList.push_back(record);
      match_scrambled_.push_back(loader.LastWasScrambled());
    }
  }

  for (const auto& record : MatchList) IWListbox1.Items.push_back(DisplayNameOf(record));
  IWListbox1.ItemIndex = -1;
  if (IWListbox1.Items.empty() && alert_when_empty) ShowMessage("No matches!");
}

void TformMain::IWButton17Click() {
  if (!logged_in_) return;  // only reachable from the logged-in view
  IWImageFile1.Visible = false;
  IWImageFile2.Visible = false;
  Forecasts[0] = TPageForecast{};  // nothing left to explain
  Forecasts[1] = TPageForecast{};
  ReleasePictures();
  IWButton1Click();
}

void TformMain::ReleasePictures() {
  std::vector<std::string> shown = std::exchange(pictures_, {});
  if (!settings_->Pictures) return;
  // The pair replaced before these was on a page two pages back: no browser fetches it any more,
  // however soon the visitor calculated again. So a session holds at most two pairs.
  settings_->Pictures->RemoveNow(std::exchange(replaced_, shown));
  settings_->Pictures->Replaced(std::move(shown));
}

void TformMain::IWComboBox1Change() {
  if (!logged_in_) return;
  IWButton1Click();
}

void TformMain::IWButton2Click() {
  if (!logged_in_) return;
  if (!IWListbox1.HasSelection() || IWListbox1.ItemIndex >= static_cast<int>(MatchList.size())) {
    ShowMessage("Choose stock before calculation!");
    return;
  }
  // Temp at its caps, even after the pictures of ended sessions went: nothing is computed, and
  // the pictures shown stay.
  const std::size_t wanted = (IWCheckBox1.Checked ? 1 : 0) + (IWCheckBox2.Checked ? 1 : 0);
  if (settings_->Pictures && wanted > 0 && !settings_->Pictures->MakeRoom(wanted)) {
    ShowMessage(kTempFullMessage);
    return;
  }
  IWImageFile1.Visible = false;
  IWImageFile2.Visible = false;
  ReleasePictures();  // the pictures shown so far are replaced
  const auto picked = static_cast<std::size_t>(IWListbox1.ItemIndex);
  ComputeNatalChart(Slots, MatchList[picked]);
  if (!IWCheckBox1.Checked && !IWCheckBox2.Checked) {
    ShowMessage(kTickMessage);
    return;
  }
  // What the details views need of the forecasts about to be drawn.
  const TDate today = settings_->TodayOrLocal();
  auto keep = [&](int n, const TIWCheckBox& option, const char* model_name, const char* model_file) {
    TPageForecast& f = Forecasts[n - 1];
    f = TPageForecast{};
    f.Caption = option.Caption;
    f.ModelName = model_name;
    f.ModelFile = settings_->BaseDirectory + model_file;
    f.Record = MatchList[picked];
    f.Scrambled = picked < match_scrambled_.size() && match_scrambled_[picked];
    f.HorizonItem = IWComboBox2.ItemIndex;
    f.Today = today;
    (n == 1 ? IWImageFile1 : IWImageFile2).AlternateText = ForecastDescription(f);
  };
  Forecasts[0] = TPageForecast{};
  Forecasts[1] = TPageForecast{};
  bool not_saved = false;

  // An error in either run reaches the visitor as an alert with both pictures hidden, also when
  // the short-term picture was already made. A picture that could not be written is shown
  // missing: the control gets no address, never the name of a file this page did not write.
  auto picture_url = [this, &not_saved](const std::string& name) {
    if (name.empty()) {
      not_saved = true;
      return std::string();
    }
    pictures_.push_back(name);
    return settings_->PublicTempURL + name;
  };
  try {
    if (IWCheckBox1.Checked) {
      const std::string name = ForecastRun(settings_->BaseDirectory + kShortTermModel, *this);
      keep(1, IWCheckBox1, "short", kShortTermModel);
      IWImageFile1.Width = kPictureWidth;
      IWImageFile1.Height = kPictureHeight;
      IWImageFile1.Visible = true;
      IWImageFile1.URL = picture_url(name);
    }
    if (IWCheckBox2.Checked) {
      const std::string name = ForecastRun(settings_->BaseDirectory + kLongTermModel, *this);
      keep(2, IWCheckBox2, "long", kLongTermModel);
      IWImageFile2.Top = IWImageFile1.Top + IWImageFile1.Height + 10;
      IWImageFile2.Width = kPictureWidth;
      IWImageFile2.Height = kPictureHeight;
      IWImageFile2.Visible = true;
      IWImageFile2.URL = picture_url(name);
    }
  } catch (...) {
    IWImageFile1.Visible = false;
    IWImageFile2.Visible = false;
    Forecasts[0] = TPageForecast{};
    Forecasts[1] = TPageForecast{};
    throw;
  }
  if (not_saved) ShowMessage(kPictureNotSavedMessage);
}

bool TformMain::HasForecast(int n) const {
  if (n < 1 || n > 2) return false;
  return (n == 1 ? IWImageFile1 : IWImageFile2).Visible && !Forecasts[n - 1].Empty();
}

std::string ForecastRun(const std::string& model_file, TformMain& page) {
  const TPageSettings& settings = page.Settings();
  const TSavedPicture saved = ForecastRunPicture(model_file, page.Slots, page.IWComboBox2.ItemIndex,
                                                 settings.TodayOrLocal(), settings.TempFolder(),
                                                 settings.Transits.get(), settings.PictureNaming);
  if (saved.Written) {
    if (settings.Pictures) settings.Pictures->Written(saved.Name, saved.Bytes);
  } else {
    LogServerEvent(TLogLevel::Warning,
                   "picture " + (saved.Attempted.empty() ? std::string("(no name)") : saved.Attempted) +
                       " not written in " + settings.TempFolder() + ": " + saved.Error);
    if (settings.Pictures) settings.Pictures->NotWritten();
  }
  return saved.Name;
}

}  // namespace zora
