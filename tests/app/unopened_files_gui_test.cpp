// Names that open no document (a FIFO, a device, a folder, a missing file),
// given on the command line or handed over by a second start: said as File >
// Open says it, in one message for all of them.
#include "app/single_instance.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <string>
#include <vector>

#include <sys/stat.h>

using orvik_test::ExpectMessage;
using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

class UnopenedFilesTest : public orvik_test::ProgramTest {
protected:
    // A script, and beside it every kind of name that opens no document.
    void SetUp() override
    {
        ProgramTest::SetUp();
        const std::string work = TestFolder() + "/work";
        ASSERT_TRUE(WriteFileBytes(work + "/good.nsi", "Name good\n"));
        ASSERT_EQ(0, ::mkfifo((work + "/pipe.nsi").c_str(), 0600));
        ASSERT_EQ(0, ::mkdir((work + "/folder.nsi").c_str(), 0755));
        for (const char* name : {"pipe.nsi", "/dev/null", "folder.nsi", "missing.nsi"})
            m_unopened.push_back(name[0] == '/' ? wxString(name)
                                                : wxString::FromUTF8(work + "/" + name));
        m_good = wxString::FromUTF8(work + "/good.nsi");
    }

    // The message File > Open gives, one line for each name.
    wxString ExpectedMessage() const
    {
        wxString message;
        for (const wxString& name : m_unopened)
            message += "Error opening \"" + name + ".\n";
        return message + "Please verify the file exists and readable.";
    }

    std::vector<wxString> DocumentPaths() const
    {
        std::vector<wxString> paths;
        for (wxDocument* doc : GetDocManager()->GetDocumentsVector())
            paths.push_back(doc->GetFilename());
        return paths;
    }

    wxArrayString m_unopened;
    wxString m_good;
};

} // namespace

TEST_F(UnopenedFilesTest, CommandLineNamesAreSaidInOneMessage)
{
    wxArrayString files = m_unopened;
    files.Insert(m_good, 2);
    wxString message;
    wxString caption;
    wxTEST_DIALOG(ASSERT_NE(nullptr, Start(files)), ExpectMessage(wxID_OK, &message, &caption));
    EXPECT_EQ(ExpectedMessage(), message);
    EXPECT_EQ("Open File Error", caption);
    EXPECT_EQ(std::vector<wxString>{m_good}, DocumentPaths());
}

TEST_F(UnopenedFilesTest, HandedOverNamesAreSaidInOneMessage)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    wxString message;
    wxTEST_DIALOG(
        {
            // One hand-over: its names arrive as requests one after another.
            for (const wxString& name : m_unopened)
                QueueOpenRequest(frame, name);
            QueueOpenRequest(frame, m_good);
            PumpEvents(300);
        },
        ExpectMessage(wxID_OK, &message));
    EXPECT_EQ(ExpectedMessage(), message);
    EXPECT_EQ(std::vector<wxString>{m_good}, DocumentPaths());
}
