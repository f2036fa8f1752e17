// The steps of a start that find the configuration to apply: the start's
// settings, the hand-over file, the configuration named on the command
// line, the configurations of the bin directory, the choice of one, the
// URL check, and the message box or chooser when nothing was chosen.
//
// Each step reads and writes the start's state and answers QSV_GO_ON, or
// the exit code that ends the start.
#pragma once

#include "baselib/btkstring.h"
#include "launcher/qsvmain.h"

/// "Obj", "Lp" and "hnd_file" from the command line; the URL from "-url".
int qsvSetStartSettings(qsvLaunch& run);
/// Reads the hand-over file: its "hnd_type" may set the application type
/// (its properties then join the settings, never replacing "Obj" and "Lp")
/// and its "display_url" the URL; "hnd_mode" is set to 1 when it did.
int qsvReadHandOverFile(qsvLaunch& run);
/// A configuration file named on the command line sets the application
/// type to its name.
int qsvReadNamedConfiguration(qsvLaunch& run);
/// Reads every "*.kcf" of the bin directory, in name order, and keeps
/// those named like the application type.
int qsvListConfigurations(qsvLaunch& run);
/// "ZelvoConnect": 0 when a configuration file was named and the list is
/// not empty, else 1.
int qsvSetConnectSetting(qsvLaunch& run);
/// Chooses by the hand-over file's "kcf_filename" (a file name, with or
/// without extension, any case).
int qsvChooseByHandOver(qsvLaunch& run);
/// Chooses the only configuration when no file was named.
int qsvChooseSingle(qsvLaunch& run);
/// Chooses the configuration of the bin directory that is the named file.
int qsvChooseNamed(qsvLaunch& run);
/// Drops an illegal URL; a legal one is passed on as "-url" with the URL
/// itself in HND_STARTUP_URL.
int qsvCheckUrl(qsvLaunch& run);
/// The chosen configuration gets the load point, wait flag and passed-on
/// arguments.
int qsvGiveLaunchSettings(qsvLaunch& run);
/// "ApplType" and "url" set, then the pre-launch decision (qsvPreLaunchApp):
/// 0 when the work was handed to a running session.
int qsvPreLaunchStep(qsvLaunch& run);
/// Nothing chosen and no configuration: the message box, then -3 (-2 when
/// the toolkit cannot be started).
int qsvNoConfiguration(qsvLaunch& run);
/// Nothing chosen among several: the chooser; 1 when it was cancelled or
/// could not be shown, -2 when the toolkit cannot be started.
int qsvChooseInDialog(qsvLaunch& run);

/// Longest URL that is used.
constexpr int QSV_URL_MAX = 4096;
/// An "http://" or "https://" URL (case matters) of at most QSV_URL_MAX
/// characters, made only of the characters a URL may hold: letters,
/// digits, "-._~:/?#[]@!$&'()*+,;=" and '%'. Control characters, blanks,
/// other ASCII characters and bytes beyond ASCII are refused.
bool qsvUrlIsLegal(const btkString& url);
