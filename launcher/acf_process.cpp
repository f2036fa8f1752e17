// Applying a configuration: its launch settings, the environment step and
// the commands, and the main flow's launch step.
#include "launcher/acf_env.h"
#include "launcher/acf_file.h"
#include "launcher/acf_run.h"
#include "launcher/qsvmain.h"

void ACF_File::SetLaunchSettings(const btkString& load_point, int wait_flag, const qsvArguments& passed_on) {
  loadPoint = load_point;
  wait = wait_flag;
  if (&passed_on != &passedOn) passedOn = passed_on;
}

int ACF_File::Process(const btkString& load_point, int wait_flag, const qsvArguments& passed_on) {
  qsvApplyEnvironment(*this, load_point);
  // A command whose expansion fails is skipped; the expansion logged why.
  for (int i = 0; i < userCommands.Count(); ++i) {
    qsvExpansion command;
    if (qsvExpandReferences(userCommands[i].Text(), command) && !command.text.IsEmpty())
      qsvRunCommand(command, passed_on, false, 0, processId);
  }
  const int vendors = vendorCommands.Count();
  for (int i = 0; i < vendors; ++i) {
    qsvExpansion command;
    if (qsvExpandReferences(vendorCommands[i].Text(), command) && !command.text.IsEmpty())
      qsvRunCommand(command, passed_on, i == vendors - 1, wait_flag, processId);
  }
  // A configuration is applied once.
  env.Clear();
  userCommands.Clear();
  vendorCommands.Clear();
  return 1;
}

int ACF_File::RunCommand(const btkString& command, const qsvArguments& arguments, bool last, int wait_flag) {
  // The text given is the command as it is to run: references were expanded.
  qsvExpansion written;
  if (!command.IsEmpty()) {
    qsvExpandPiece piece;
    piece.text = command;
    written.pieces.Append(piece);
    written.text = command;
  }
  return qsvRunCommand(written, arguments, last, wait_flag, processId);
}

int qsvLaunchChosen(qsvLaunch& run) {
  ACF_File* acf = run.chosen;
  if (acf != nullptr) acf->Process(acf->loadPoint, acf->wait, acf->passedOn);
  return QSV_GO_ON;
}
