// A fixture that runs the program itself: OrvikApp's start-up and exit.
#pragma once

#include "app/app.h"
#include "app/frame.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/config_store.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <wx/filefn.h>

#include <string>

namespace orvik_test {

// Starts the real program inside the test process and ends it again, as a
// start and an exit of the program would.
class ProgramTest : public GuiTest {
protected:
    void TearDown() override
    {
        // Whatever a test left modified goes without a question.
        if (OrvikDocManager* manager = GetDocManager())
            for (wxDocument* doc : manager->GetDocumentsVector())
                doc->Modify(false);
        Stop();
        GuiTest::TearDown();
    }

    // Starts the program as a start with these files on its command line.
    OrvikFrame* Start(const wxArrayString& files = wxArrayString())
    {
        // A store of the test's own; without it the start-up check would ask
        // about the default editor at every start. Tests of that check write
        // the switch themselves first.
        const std::string store(ConfigStorePath().utf8_str());
        if (!wxFileExists(ConfigStorePath()))
            WriteFileBytes(store, "[Preferences]\nCheckIfDefaultEditor=0\n");
        auto* app = static_cast<OrvikApp*>(wxTheApp);
        EXPECT_TRUE(app->StartUp(files));
        PumpEvents(100);
        // The start is over once the work after its first idle time ran.
        EXPECT_TRUE(WaitFor([app] { return app->StartUpFinished(); }, 10000));
        // A click or a key reaches the frame only once the window manager
        // has shown it and given it the keyboard.
        OrvikFrame* frame = GetMainFrame();
        if (frame && !frame->IsIconized())
            WaitUntilShownAndActive(frame);
        return frame;
    }

    // Closes the frame as the user would, leaving the store in place.
    void CloseFrame()
    {
        if (OrvikFrame* frame = GetMainFrame()) {
            frame->Close(true);
            WaitFor([] { return GetMainFrame() == nullptr; });
            PumpEvents(50);
        }
    }

    void Stop()
    {
        CloseFrame();
        static_cast<OrvikApp*>(wxTheApp)->ShutDown();
    }

    // Ends this run and starts the next one, as a restart of the program.
    OrvikFrame* Restart()
    {
        Stop();
        return Start();
    }

    static wxDocument* NewDocument()
    {
        wxDocument* doc = GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
        PumpEvents(50);
        return doc;
    }

    // A new document's editor, with the keyboard focus.
    static OrvikTextEditCtrl* NewEditor()
    {
        auto* doc = wxDynamicCast(NewDocument(), OrvikTextEditDocument);
        if (!doc)
            return nullptr;
        OrvikTextEditCtrl* editor = doc->GetEditor();
        editor->SetFocus();
        WaitFor([editor] { return editor->HasFocus(); });
        return editor;
    }

    static OrvikTextEditCtrl* OpenEditor(const std::string& path)
    {
        auto* doc =
            wxDynamicCast(GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT),
                          OrvikTextEditDocument);
        PumpEvents(50);
        return doc ? doc->GetEditor() : nullptr;
    }

    // Sends a command as the editor's child frame menu would.
    static void Command(OrvikTextEditCtrl* editor, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(editor->GetView()->GetChildFrame());
        editor->GetView()->GetChildFrame()->ProcessWindowEvent(event);
    }

    // The command's state as the child frame's menu would ask for it.
    static wxUpdateUIEvent UpdateOf(OrvikTextEditCtrl* editor, int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(editor->GetView()->GetChildFrame());
        editor->GetView()->GetChildFrame()->ProcessWindowEvent(event);
        return event;
    }
};

} // namespace orvik_test
