// Finding the configuration to apply: settings, hand-over file, the
// configurations of the bin directory and the choice of one.
#include "launcher/qsvchoose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/btkfsinfo.h"
#include "baselib/procutil.h"
#include "ezutil.h"
#include "launcher/qsvhnd.h"
#include "launcher/qsvlog.h"
#include "launcher/qsvlogerr.h"
#include "launcher/qsvprelaunch.h"
#include "launcher/qsvui_classes.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"

namespace {

// The settings the launcher sets itself from its command line: a hand-over
// file (possibly a download) must not name the file to open or the
// installation to start from.
bool is_own_setting(const btkString& key) { return key == "Obj" || key == "Lp"; }

// The text before the first point.
btkString before_point(const btkString& text) {
  // Only the first point counts: "plot.v2.kcf" gives "plot", a text that begins with a point gives
  // an empty one, and a text without a point comes back whole.
  const char* point = std::strchr(text.Text(), '.');
  return point == nullptr ? text : btkString(text.Text(), static_cast<int>(point - text.Text()));
}

// A URL from the command line wins: the hand-over file only fills an empty one. What is taken here
// is still unchecked until qsvCheckUrl.
void url_from_hnd(qsvLaunch& run) {
  if (!run.url.IsEmpty()) return;
  run.url = run.hndProps.Get("display_url");
  qsvLog() << "set url from hnd file to: " << run.url;
}

// Does nothing while no configuration is chosen, which is why qsvChooseInDialog calls it again
// after the user's choice.
void give_launch_settings(qsvLaunch& run) {
  if (run.chosen != nullptr) run.chosen->SetLaunchSettings(run.cmd.loadPoint.GetPath(), run.cmd.wait, run.cmd.passedOn);
}

}  // namespace

// Has to run before qsvReadHandOverFile: assigning run.url here would overwrite a URL already
// taken from the hand-over file.
int qsvSetStartSettings(qsvLaunch& run) {
  run.settings.Set("Obj", run.cmd.objFile.NativeText());
  run.settings.Set("Lp", run.cmd.loadPoint.NativeText());
  run.settings.Set("hnd_file", run.cmd.hndFile.NativeText());
  run.url = run.cmd.url;
  return QSV_GO_ON;
}

int qsvReadHandOverFile(qsvLaunch& run) {
  run.typeFromHnd = 0;
  // A file that is not named, not there or not readable leaves the application type and URL alone,
  // and hnd_mode becomes 0.
  if (!run.cmd.hndFile.IsEmpty() && run.cmd.hndFile.IsFile() &&
      qsvReadHndFile(run.cmd.hndFile.NativeText(), run.hndProps)) {
    const btkString type = run.hndProps.Get("hnd_type");
    // Such a file contributes its URL at most. Its other properties stay out of the settings, and
    // typeFromHnd stays 0, so qsvChooseByHandOver will not use its kcf_filename either.
    if (type == "zelvo.hnd" && !(run.cmd.applType == "zelvo")) {
      qsvLog() << "Ignoring hnd_type=zelvo.hnd b/c ApplType is not zelvo.";
      url_from_hnd(run);
    } else if (!type.IsEmpty() && type.Matches("*.*")) {
      // A type without a point, such as "plot", never gets here: nothing of that file is used, not
      // even its URL.
      for (int i = 0; i < run.hndProps.Count(); ++i) {
        if (!is_own_setting(run.hndProps[i].key)) run.settings.Add(run.hndProps[i]);
      }
      run.typeFromHnd = 1;
      const btkString fresh = before_point(type);
      qsvLog() << "Reset ApplType b/c a hnd file specified its own value";
      qsvLog() << "Old ApplType = [" << run.cmd.applType << "] New ApplType = [" << fresh << "]";
      // With hnd_type "Plot.hnd" the type becomes "plot". It is lowered because
      // qsvListConfigurations compares it with lowered names.
      run.cmd.applType = fresh.Lowered();
      if (run.cmd.applType == "zelvo") url_from_hnd(run);
    }
  }
  run.settings.SetInt("hnd_mode", run.typeFromHnd);
  return QSV_GO_ON;
}

// Must come before qsvListConfigurations, which filters by the type set here. The name inside the
// file replaces the type, whatever the command line or a hand-over file said; an empty name leaves
// it as it was.
int qsvReadNamedConfiguration(qsvLaunch& run) {
  if (run.cmd.acfFile.IsEmpty()) return QSV_GO_ON;
  // Read only to learn its name.
  const ACF_File named(run.cmd.acfFile.NativeText(), run.cmd.loadPoint.NativeText(), 0);
  const btkString name = named.name.Lowered();
  if (!name.IsEmpty()) {
    qsvLog() << "Reset ApplType b/c a kcf file was used on the cmd line";
    qsvLog() << "Old ApplType = [" << run.cmd.applType << "] New ApplType = [" << name << "]";
    run.cmd.applType = name;
  }
  return QSV_GO_ON;
}

int qsvListConfigurations(qsvLaunch& run) {
  btkFSList entries(run.cmd.binDir, "*.kcf");
  // The system lists a directory in no defined order: by name, so that the
  // list and the chooser are the same on every start.
  std::vector<int> order(static_cast<size_t>(entries.Count()));
  for (int i = 0; i < entries.Count(); ++i) order[static_cast<size_t>(i)] = i;
  // Sorts indices, not entries, by byte value, so "B.kcf" comes before "a.kcf".
  std::sort(order.begin(), order.end(), [&entries](int a, int b) {
    return std::strcmp(entries.GetAt(a)->NativeText(), entries.GetAt(b)->NativeText()) < 0;
  });
  for (int i : order) {
    // The new object either passes to run.configurations or is deleted in this pass. The name read
    // from the file decides, not the file's own name.
    auto* acf = new ACF_File(entries.GetAt(i)->NativeText(), run.cmd.loadPoint.NativeText(), 0);
    if (acf->name.Lowered() == run.cmd.applType) {
      run.configurations.Append(acf);
    } else {
      delete acf;
    }
  }
  return QSV_GO_ON;
}

int qsvSetConnectSetting(qsvLaunch& run) {
  // 0 only when a kcf file was named and at least one configuration matched the type, so the list
  // must have been filled before.
  run.settings.SetInt("ZelvoConnect", run.cmd.acfFile.IsEmpty() || run.configurations.IsEmpty() ? 1 : 0);
  return QSV_GO_ON;
}

int qsvChooseByHandOver(qsvLaunch& run) {
  if (run.typeFromHnd != 1 || !run.cmd.acfFile.IsEmpty()) return QSV_GO_ON;
  const btkString wanted = run.hndProps.Get("kcf_filename").Lowered();
  if (wanted.IsEmpty()) return QSV_GO_ON;
  for (int i = 0; i < run.configurations.Count(); ++i) {
    ACF_File* acf = run.configurations[i];
    const btkString file = acf->path.GetName().Lowered();
    // For "Plot.kcf" both "plot.kcf" and "plot" match. The first match in list order wins; without
    // one the choice is left to the later steps.
    if (file == wanted || before_point(file) == wanted) {
      run.chosen = acf;
      qsvLog() << ".hnd kcf_filename was found: set Acf to " << acf->path;
      break;
    }
  }
  return QSV_GO_ON;
}

int qsvChooseSingle(qsvLaunch& run) {
  // A named kcf file rules this out, so that a sole configuration is not started in place of the
  // one asked for.
  if (run.chosen == nullptr && run.cmd.acfFile.IsEmpty() && run.configurations.Count() == 1) {
    run.chosen = run.configurations[0];
  }
  return QSV_GO_ON;
}

int qsvChooseNamed(qsvLaunch& run) {
  if (run.chosen != nullptr || run.cmd.acfFile.IsEmpty()) return QSV_GO_ON;
  const btkString named_name = run.cmd.acfFile.GetName();
  const btkString named_path = run.cmd.acfFile.GetPath();
  for (int i = 0; i < run.configurations.Count(); ++i) {
    ACF_File* acf = run.configurations[i];
    const btkString name = acf->path.GetName();
    // The file name alone is enough, so a path in another directory selects the configuration of
    // the same name in the list. Only the full paths are compared without regard to case.
    if (name == named_name || name == named_path || acf->path.GetPath().Uppered() == named_path.Uppered()) {
      run.chosen = acf;
      qsvLog() << "We have an Acfptr to call";
      return QSV_GO_ON;
    }
  }
  // Not an exit: chosen stays null, and qsvNoConfiguration or qsvChooseInDialog deals with it.
  qsvLogError() << "A kcf file was specified (" << run.cmd.acfFile << "), but it wasn't found in the bin directory ("
                << run.cmd.binDir << ")";
  qsvLogError() << "An attemp will be made to launch the GUI!!";
  return QSV_GO_ON;
}

int qsvCheckUrl(qsvLaunch& run) {
  if (run.url.IsEmpty()) return QSV_GO_ON;
  if (!qsvUrlIsLegal(run.url)) {
    qsvLog() << "ERROR: illegal url value = [" << run.url << "]";
    // An illegal URL is dropped and the launch goes on without it; clearing it also keeps it out
    // of the "url" setting.
    run.url = "";
    return QSV_GO_ON;
  }
  // The URL itself stays off the command line.
  qsvAppendArgument(run.cmd.passedOn, "-url");
  btk_setenv_value("HND_STARTUP_URL", run.url.Text());
  qsvLog() << "putenv url: " << run.url;
  return QSV_GO_ON;
}

int qsvGiveLaunchSettings(qsvLaunch& run) {
  give_launch_settings(run);
  return QSV_GO_ON;
}

int qsvPreLaunchStep(qsvLaunch& run) {
  // The type and the URL are stored this late because the hand-over file, a named kcf file and the
  // URL check can all change them.
  run.settings.Set("ApplType", run.cmd.applType);
  run.settings.Set("url", run.url);
  qsvPreLaunchApp(run.settings, run.chosen, run.launchApp);
  if (run.launchApp != 0) return QSV_GO_ON;
  qsvLog() << "Exiting because launch_app is FALSE";
  return 0;
}

int qsvNoConfiguration(qsvLaunch& run) {
  if (run.chosen != nullptr || !run.configurations.IsEmpty()) return QSV_GO_ON;
  const char* application = run.cmd.applType == "zelvo" ? "Zelvo" : "Application";
  if (!qsvInitialize()) {
    // The box cannot be shown: its text goes to standard error, with where
    // the configurations were looked for.
    const btkString box(btkWString(EzTranslate(91553798, "", application)));
    if (!box.IsEmpty()) btk_fprintf(btk_stderr(), "%s: %s\n", QSV_PROGRAM_TITLE, box.Text());
    btk_fprintf(btk_stderr(), "%s: no start-up configuration named \"%s\" in %s\n", QSV_PROGRAM_TITLE,
                run.cmd.applType.Text(), run.cmd.binDir.NativeText());
    qsvLogError() << "Exiting with exit code -2";
    return -2;
  }
  // Each text is copied into its own string, because the second EzTranslate call replaces the
  // result of the first.
  const btkWString title(EzTranslate(91537415, "", application));
  const btkWString text(EzTranslate(91553798, "", application));
  qsvMessageDialog(8, title.Text(), text.Text(), nullptr, QSV_UI_BUTTON_OK, QSV_UI_BUTTON_OK);
  qsvLogError() << "Exiting with exit code -3";
  return -3;
}

int qsvChooseInDialog(qsvLaunch& run) {
  if (run.chosen != nullptr || run.configurations.IsEmpty()) return QSV_GO_ON;
  if (!qsvInitialize()) {
    btk_fprintf(btk_stderr(), "%s: %d start-up configurations named \"%s\": the chooser cannot be shown\n",
                QSV_PROGRAM_TITLE, run.configurations.Count(), run.cmd.applType.Text());
    qsvLogError() << "Exiting with exit code -2 (2)";
    return -2;
  }
  qsvConfigDialog dialog(run.configurations);
  // The list is not empty here, so the first entry exists to give the title its product. False
  // means cancelled or not displayable; both end with 1.
  if (!dialog.Run(run.configurations[0]->product)) {
    qsvLogError() << "Exiting with exit code 1";
    return 1;  // the dialog goes with its window
  }
  const int index = dialog.ChosenIndex();
  if (index >= 0 && index < run.configurations.Count()) run.chosen = run.configurations[index];
  dialog.Destroy();
  // The choice was made only just now, so an earlier qsvGiveLaunchSettings had no configuration to
  // give them to.
  give_launch_settings(run);
  return QSV_GO_ON;
}
