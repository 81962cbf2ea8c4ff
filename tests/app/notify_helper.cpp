// A second start of the program in miniature, for the hand-over tests: hands
// each path argument to the running instance and exits 0 when all arrived.
//
//   orvik_notify_helper [--retry-ms=N] [--answer-ms=N] [--topic=NAME [--hold-ms=N]] path...
//
// --topic connects with that topic instead, through the framework's own IPC
// client as older builds of the program did, and, after waiting --hold-ms,
// pokes the paths in one connection; exit 3 when the server refuses it.
// Every message box is answered with OK and written to standard output as
// "caption|message".
#include "app/single_instance.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/ipc.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>
#include <memory>

class HelperApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

class AnswerEveryBox : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        wxString message;
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            message = box->GetMessage();
        std::printf("%s|%s\n", dialog->GetTitle().utf8_str().data(), message.utf8_str().data());
        std::fflush(stdout);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

bool g_asserted = false;

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    g_asserted = true;
    std::fprintf(stderr, "wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

int PokeWithTopic(const wxString& topic, long hold_ms, const wxArrayString& paths)
{
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", IpcServiceName(), topic));
    if (!connection)
        return 3;
    wxMilliSleep(hold_ms);
    for (const wxString& path : paths)
        connection->Poke("OpenFile", path);
    connection->Disconnect();
    return 0;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(HelperApp);

int main(int argc, char** argv)
{
    wxApp::SetInstance(new HelperApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    int result = 2;
    if (wxTheApp->CallOnInit()) {
        wxSetAssertHandler(ReportAssert);
        AnswerEveryBox hook;
        hook.Register();

        long retry_ms = kNotifyRetryMs;
        long answer_ms = kHandOverTimeoutMs;
        long hold_ms = 0;
        wxString topic;
        wxArrayString paths;
        for (int i = 1; i < wxTheApp->argc; ++i) {
            const wxString arg = wxTheApp->argv[i];
            wxString value;
            if (arg.StartsWith("--retry-ms=", &value))
                value.ToLong(&retry_ms);
            else if (arg.StartsWith("--answer-ms=", &value))
                value.ToLong(&answer_ms);
            else if (arg.StartsWith("--hold-ms=", &value))
                value.ToLong(&hold_ms);
            else if (arg.StartsWith("--topic=", &value))
                topic = value;
            else
                paths.push_back(arg);
        }
        if (!topic.empty()) {
            result = PokeWithTopic(topic, hold_ms, paths);
        } else {
            result = 0;
            for (const wxString& path : paths)
                if (!NotifyRunningInstance(path, static_cast<int>(retry_ms),
                                           static_cast<int>(answer_ms)))
                    result = 1;
        }
        hook.Unregister();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return g_asserted ? 4 : result;
}
