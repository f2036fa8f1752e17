/* An application of the API: connects to a running CAD session, loads a
   model, asks its name and type, shows it in a window of its own and shows
   a page in that window's browser, printing the status of each call.

     show_model MODEL_FILE [URL]

   The session is found through the name server (VRQNMSPORT), and the
   message module is the one ZEL_COMM_MSG_EXE names. */
#include <stdio.h>
#include <string.h>

#include <zelapi/zelapi.h>

static int report(const char* what, int status) {
  printf("%s: %d\n", what, status);
  return status;
}

/* The model's name as ASCII, for printing (other characters as '?'). */
static void narrow(const ZelWchar* wide, char* out, size_t size) {
  size_t i = 0;
  for (; i + 1 < size && wide[i] != 0; ++i) out[i] = wide[i] < 128 ? (char)wide[i] : '?';
  out[i] = '\0';
}

int main(int argc, char** argv) {
  static ZelWchar path[2 * 4096 + 2], url[2 * 4096 + 2];
  ZelWchar name[32];
  char printable[32];
  peer_handle session;
  ZelMdl model = {0};
  ZelWindow window = {0};
  int random_choice = 0, type = -1;
  if (argc < 2 || strlen(argv[1]) > 4096 || (argc > 2 && strlen(argv[2]) > 4096)) {
    fprintf(stderr, "usage: show_model MODEL_FILE [URL]\n");
    return 2;
  }
  if (report("connect", qsvConnectSession("", NULL, NULL, "", 1, 30, &random_choice, &session)) != 0) return 1;
  if (ZelCharstringToWidestring(path, argv[1]) == NULL) return 1;
  if (report("load", ZelMdlLoad(path, -1, 0, &model)) == 0 &&
      report("name", ZelMdlNameGet(model, name)) == 0 && report("type", ZelMdlTypeGet(model, &type)) == 0) {
    narrow(name, printable, sizeof printable);
    printf("model %s of type %d\n", printable, type);
    if (report("window", ZelMdlWindowGet(model, &window)) != 0 &&
        report("new window", ZelObjectwindowCreate(name, type, &window)) == 0) {
      report("current", ZelWindowCurrentSet(window));
      report("display", ZelMdlDisplay(model));
    }
    report("activate", ZelWindowActivate(window));
    /* the browser is an entry of the second family's module */
    if (argc > 2 && ZelCharstringToWidestring(url, argv[2]) != NULL) report("url", ZelWindowURLShow(window, url));
  }
  return report("disconnect", qsvDisconnectSession(session, 30)) == 0 ? 0 : 1;
}
