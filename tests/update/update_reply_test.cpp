// The update check's request and the reading of the server's reply.
#include "update/update_reply.h"

#include <gtest/gtest.h>

TEST(UpdateReply, VersionFromTheCompilersFirstLine)
{
    struct Case {
        const char* output;
        const char* version;
    };
    const Case cases[] = {
        {"v3.08\n", "3.08"},
        {"MakeNSIS v2.46 - Copyright\nmore", "2.46"},
        {"v3.10 \r\n", "3.10"},
        {"Version 3\n", ""}, // an upper-case V is no version mark
        {"", ""},
        {"no mark here\nv1.0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.version, VersionFromOutput(c.output)) << c.output;
}

TEST(UpdateReply, RequestCarriesBothVersionsEncoded)
{
    EXPECT_EQ("/orvik/updates.php?OrvikLum=2.2.5&NSIS=3.08",
              UpdateRequestPath(kProgramVersion, "3.08"));
    // A version is a program's output: it never reaches the request line raw.
    EXPECT_EQ("/orvik/updates.php?OrvikLum=2.2.5&NSIS=3%20x%0D%0AHost%3A%20evil",
              UpdateRequestPath(kProgramVersion, "3 x\r\nHost: evil"));
    EXPECT_EQ("GET /p?a=1 HTTP/1.0\r\nHost: example.org\r\n\r\n",
              UpdateRequest("/p?a=1", "example.org"));
}

TEST(UpdateReply, BodyStartsAfterTheFirstEmptyLine)
{
    EXPECT_EQ("[A]\nx=1\n", ReplyBody("HTTP/1.0 200 OK\r\nServer: x\r\n\r\n[A]\nx=1\n"));
    EXPECT_EQ("", ReplyBody("HTTP/1.0 200 OK\r\nServer: x\r\n"));
    EXPECT_EQ("", ReplyBody("HTTP/1.0 200 OK\r\n\r\n"));
    EXPECT_EQ("keep\r\n\r\nthis", ReplyBody("H\r\n\r\nkeep\r\n\r\nthis"));
    EXPECT_EQ("cut", ReplyBody(std::string("H\r\n\r\ncut\0rest", 13)));
}

TEST(UpdateReply, SectionsAndTheirDefaults)
{
    OrvikUpdateReply reply = ParseUpdateReply("[Error]\nMsg=Server busy\n[OrvikLum]\nURL=x\n");
    EXPECT_TRUE(reply.error);
    EXPECT_EQ("Server busy", reply.error_message);
    EXPECT_FALSE(reply.has_program);

    reply = ParseUpdateReply("[OrvikLum]\nDescription=Version 2.3 is out.\n"
                             "URL=https://example.org/get\nLinkText=Download 2.3\n");
    EXPECT_FALSE(reply.error);
    EXPECT_TRUE(reply.has_program);
    EXPECT_EQ("Version 2.3 is out.", reply.program_description);
    EXPECT_EQ("https://example.org/get", reply.program_url);
    EXPECT_EQ("Download 2.3", reply.program_link_text);
    EXPECT_FALSE(reply.has_nsis);

    reply = ParseUpdateReply("[OrvikLum]\n[NSIS]\n");
    EXPECT_EQ("Update available for Orvik Lum.", reply.program_description);
    EXPECT_EQ("", reply.program_link_text);
    EXPECT_TRUE(reply.has_nsis);
    EXPECT_EQ("Update available for NSIS.", reply.nsis_description);

    reply = ParseUpdateReply("");
    EXPECT_FALSE(reply.error || reply.has_program || reply.has_nsis);
}
