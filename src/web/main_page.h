// The page: login form, catalogue choice, name search, the list of matching
// instruments, the forecast options, Calculate and the help link. One page
// per session; its handlers run on requests of that session, one at a time.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "astro/chart_slots.h"
#include "catalogue/catalogue_record.h"
#include "web/forecast_details.h"
#include "web/login_throttle.h"
#include "web/page_controls.h"
#include "web/server_config.h"

namespace zora {

// Messages of ours, where the page would otherwise say nothing.
inline constexpr const char* kTickMessage = "Tick at least one forecast.";
inline constexpr const char* kPictureNotSavedMessage = "The forecast picture could not be saved.";
inline constexpr const char* kSessionEndedMessage = "Your session has ended; please log in again.";
inline constexpr const char* kPageChangedMessage =
    "The page was changed in another window; this is how it stands now. Nothing was done.";

// Size of a forecast picture in pixels.
inline constexpr int kPictureWidth = 600;
inline constexpr int kPictureHeight = 300;

// A login whose password is still to be checked: what the visitor typed, and the place its
// check has taken in the back-off.
struct TPendingLogin {
  std::string Email;      // as typed (UTF-8), a valid address
  std::string EmailKey;   // the address case-folded
  std::string Password;   // normalised
  bool Reserved = false;  // a place in the login throttle is held for the check
};

// How the check of a pending login went.
enum class TPasswordVerdict { Match, NoMatch, NotChecked };

// The alert of a Calculate when the Temp folder holds as many pictures as it may.
inline constexpr const char* kTempFullMessage =
    "The server cannot keep more pictures just now; please try again in a few minutes.";

class TformMain {
 public:
  // Builds the controls with their designer properties. The framework then
  // calls IWAppFormCreate (the page's OnCreate event).
  explicit TformMain(std::shared_ptr<const TPageSettings> settings);
  // Runs IWAppFormDestroy, then hands the pictures the page shows to the settings' keeper.
  ~TformMain();
  TformMain(const TformMain&) = delete;
  TformMain& operator=(const TformMain&) = delete;

  // --- event handlers ---
  void IWAppFormCreate();
  void IWAppFormDestroy();
  void IWButton10Click();    // "Click here": login
  void IWButton1Click();     // the search, called by the others
  void IWButton17Click();    // "Search": hides both pictures, then searches
  void IWComboBox1Change();  // catalogue changed: searches, pictures stay
  void IWButton2Click();     // Calculate

  // --- controls, in the order of the page ---
  TIWLabel IWLabel1{"IWLabel1"};
  TIWEdit IWEdit2{"IWEdit2"};
  TIWLabel IWLabel3{"IWLabel3"};
  TIWEdit IWEdit3{"IWEdit3"};
  TIWButton IWButton10{"IWButton10"};
  TIWLabel IWLabel4{"IWLabel4"};
  TIWComboBox IWComboBox1{"IWComboBox1"};
  TIWLabel IWLabel2{"IWLabel2"};
  TIWEdit IWEdit1{"IWEdit1"};
  TIWCheckBox IWCheckBox3{"IWCheckBox3"};
  TIWButton IWButton17{"IWButton17"};
  TIWListbox IWListbox1{"IWListbox1"};
  TIWCheckBox IWCheckBox1{"IWCheckBox1"};
  TIWCheckBox IWCheckBox2{"IWCheckBox2"};
  TIWComboBox IWComboBox2{"IWComboBox2"};
  TIWButton IWButton2{"IWButton2"};
  TIWURL IWURL1{"IWURL1"};
  TIWImageFile IWImageFile1{"IWImageFile1"};
  TIWImageFile IWImageFile2{"IWImageFile2"};

  // --- page state ---
  std::vector<CatalogueBuffer> MatchList;  // records of the last search, in file order
  std::string CatalogueFile;               // full path of the catalogue of the last search
  TChartSlots Slots;                       // slot 0 the natal chart, slot 4 the transit chart

  static constexpr int kWidth = 750;
  static constexpr int kHeight = 777;
  static constexpr const char* kTitle = "First Trade";

  // Every control in page order (for rendering and reading the form).
  const std::vector<TIWControl*>& Controls() const { return controls_; }
  TIWControl* FindControl(const std::string& name) const;

  const TPageSettings& Settings() const { return *settings_; }
  // Safe to ask from any thread (the session store does, to find sessions it may end early).
  bool LoggedIn() const { return logged_in_; }

  // Set by the server for each request: where it comes from, and the
  // process-wide record of failed logins (none: logins are not slowed).
  std::string ClientAddress;
  std::shared_ptr<TLoginThrottle> LoginThrottle;
  // Set by the server: the login leaves its password check to the server (TakePendingLogin),
  // which runs it elsewhere and then calls FinishLogin. Unset, the login checks it at once.
  bool DeferPasswordCheck = false;

  // The login up to its password check: the form read, the typed password cleared, the check's
  // place in the back-off taken. Empty when the login is already answered (a message shown):
  // the back-off holds, or the address is not one.
  std::optional<TPendingLogin> BeginLogin();
  // The login after its password check: logged in, or the message of a wrong login, or (the
  // check could not run) the message of the back-off.
  void FinishLogin(const TPendingLogin& login, TPasswordVerdict verdict);
  // The login the last handler left for the server to check, if any.
  std::optional<TPendingLogin> TakePendingLogin() { return std::exchange(pending_login_, std::nullopt); }

  // The forecasts of the pictures (index 0 for IWImageFile1), kept by Calculate for their
  // details views.
  TPageForecast Forecasts[2];
  // Whether picture n (1 or 2) is shown with a forecast behind it.
  bool HasForecast(int n) const;
  // Counts the changes of the list and of the view (each search, the login): a form made from
  // an older list is not applied.
  int ListVersion() const { return list_version_; }
  // The control that acted last, focused when the page is shown again (empty: none).
  std::string FocusControl;

  // A message for the visitor: an alert box when the page is next shown.
  void ShowMessage(const std::string& text) { messages_.push_back(text); }
  std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }

 private:
  void SetLoggedInView();
  // The pictures shown so far are shown no longer: handed to the keeper, which removes them
  // after its grace; the pair replaced before them goes at once.
  void ReleasePictures();
  // The search; alert_when_empty false for the list a login fills in.
  void Search(bool alert_when_empty);

  std::shared_ptr<const TPageSettings> settings_;
  std::vector<TIWControl*> controls_;
  std::vector<std::string> messages_;
  std::optional<TPendingLogin> pending_login_;
  std::vector<std::string> pictures_;  // the pictures the page shows now, for removal later
  std::vector<std::string> replaced_;  // those it showed before, in their grace
  std::atomic<bool> logged_in_{false};
  std::vector<bool> match_scrambled_;  // for each MatchList record: stored scrambled
  int list_version_ = 0;
  // The list of the first search is read when the visitor logs in: a
  // visitor who has not costs no copy of the catalogue.
  bool list_deferred_ = false;
};

// The forecast run as the page makes it: the page's slots, its horizon choice, its settings' date
// and Temp folder. Returns the picture's file name, empty when none could be written.
std::string ForecastRun(const std::string& model_file, TformMain& page);

}  // namespace zora
