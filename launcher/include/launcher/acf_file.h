// A start-up configuration (".kcf" file): the name that selects it, the
// environment entries to apply and the commands to run.
//
// The file is text read line by line (CR LF reads like LF). Each line is
// trimmed (leading blanks and tabs, trailing blanks, tabs and line feeds)
// and given to the first rule that takes it; a line no rule takes is a
// comment. Rules, in order ("top level" means the configuration's own
// file, not an included one; lengths are bytes after trimming):
//
//   begins with "ENV="                any scope   longer than 5   ENV entry
//   begins with "RUN="                any scope   longer than 5   user command after a
//                                                                 "USER - KCF" line, else vendor command
//   begins with "KCF="                top level, includes followed (never here, see below)
//   begins with "DESC="               top level   at least 6      description
//   begins with "PRODUCT="            top level   longer than 9   product
//   begins with "SHIPCODE="           top level   longer than 9   ship code
//   begins with "ZORV_COMMON_FILES="  top level   longer than 19  common-files name
//   contains "VRQ - KCF"              top level   any             the name line
//   contains "USER - KCF"             any scope   any             later RUN lines are user commands
//
// A rule whose key and scope hold decides the line alone: a line that then
// fails the length is ignored. A line whose scope fails goes on to the later
// rules. Repeated keys keep the last value; ENV and RUN lines accumulate.
//
// The name line: the text after "VRQ - KCF"; when it holds ':' only the
// part after the first ':'; nothing at all (no ':' and empty) keeps the
// previous name; then every blank is removed ("!VRQ - KCF: Standard Start"
// names StandardStart).
//
// Includes ("KCF=" lines) are not followed: the launcher always reads its
// configurations with the includes flag off, so a "KCF=" line goes on to the
// later rules like any other line. The flag is kept in the record.
#pragma once

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"
#include "launcher/qsvcmdline.h"

class ACF_File {
 public:
  /// Reads the file at path (native text) at top level. The load point is
  /// kept when given. A file that cannot be read gives an empty name and
  /// no entries ("Failed to Read " and the path are logged).
  ACF_File(const char* path, const char* load_point, int includes);
  ACF_File(const ACF_File&) = delete;
  ACF_File& operator=(const ACF_File&) = delete;
  virtual ~ACF_File();

  /// Reads the given file as an included file, or with null the
  /// configuration's own file at top level. What was read before stays.
  void Read(const char* path = nullptr);

  // Applying the configuration (the environment rules and the command
  // runner live with them).
  /// Stores the load point, wait flag and passed-on arguments.
  void SetLaunchSettings(const btkString& load_point, int wait, const qsvArguments& passed_on);
  /// Sets the environment and runs the commands; leaves the process id of
  /// the started CAD application in processId. Always 1; in wait mode the
  /// process ends inside it with the last vendor command's exit code.
  int Process(const btkString& load_point, int wait, const qsvArguments& passed_on);
  /// Starts one command with the passed-on arguments: 1 when skipped or
  /// started without waiting, 0 when it failed to start or was waited for.
  int RunCommand(const btkString& command, const qsvArguments& arguments, bool last, int wait);

  // The record, in its declaration order.
  btkString description;                   // DESC value
  btkString product;                       // PRODUCT value
  btkString name;                          // from the name line; compared lower-cased
  btkString commonFiles;                   // ZORV_COMMON_FILES value
  btkString shipCode;                      // SHIPCODE value
  btkFSEntry path;                         // the file read
  btkClassXArray<btkString> env;           // ENV entries, in file order
  btkClassXArray<btkString> userCommands;  // RUN lines after the user marker
  btkClassXArray<btkString> vendorCommands;  // RUN lines before it
  int wait = 0;                            // set by SetLaunchSettings
  btkString loadPoint;                     // given at construction, replaced by SetLaunchSettings
  qsvArguments passedOn;                   // set by SetLaunchSettings; each argument kept apart
  int includes = 0;                        // 1 would let "KCF=" lines include files
  int processId = 0;                       // the started CAD application, 0 until started
};

/// The configurations a start keeps: owns them and deletes them when it
/// goes (or on Clear).
class ACF_FileList {
 public:
  ACF_FileList() = default;
  ACF_FileList(const ACF_FileList&) = delete;
  ACF_FileList& operator=(const ACF_FileList&) = delete;
  ~ACF_FileList() { Clear(); }

  /// Takes ownership; a configuration that cannot be kept is deleted.
  void Append(ACF_File* acf);
  int Count() const { return items_.Count(); }
  bool IsEmpty() const { return items_.Count() == 0; }
  ACF_File* operator[](int index) const { return items_[index]; }
  /// The list position of acf, -1 when it is not in the list.
  int IndexOf(const ACF_File* acf) const;
  void Clear();

 private:
  btkXArray<ACF_File*> items_;
};
