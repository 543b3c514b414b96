// Dialog templates, the info dialog and the registration question, answered by script.
#include <gtest/gtest.h>

#include <memory>

#include "ui/main_window.h"
#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_services.h"
#include "platform/headless/headless_window.h"
#include "ui/info_dialogs.h"
#include "shell/program_objects.h"
#include "ui/text_table.h"

using namespace zorvik;

using platform::headless::DialogAnswer;

namespace {

// The source mixes CR LF and LF endings, indents its last control and opens with a comment, so one
// parse covers all three.
TEST(DialogTemplate, ParsesAControlPerLine) {
    const char* src =
        "# comment\r\n"
        "DIALOG 182 85\r\n"
        "STYLE popup caption sysmenu modalframe\n"
        "FONT 8 \"Sans Serif\"\n"
        "CAPTION \"Say \"\"hi\"\"\"\n"
        "CONTROL 6 defpushbutton \"[yes]\" 26 64 50 14 tabstop\n"
        "  CONTROL 1009 edit \"\" 7 7 168 47 multiline readonly   # trailing comment is text\n";
    // Both parses fill the same template, so the second must start from nothing: a control 6 left
    // behind by the failed first try would spoil the count of two or clash with the identifier
    // read again.
    platform::DialogTemplate t;
    std::string error;
    // A '#' after a statement is not a comment: the line fails.
    EXPECT_FALSE(platform::parseDialogTemplate(src, t, &error));
    EXPECT_NE(error.find("line 7"), std::string::npos) << error;

    std::string fixed(src);
    // The erase runs to the end of the string and takes the final newline with it, so a last
    // statement without a line end has to parse too.
    fixed.erase(fixed.find("   # trailing"), std::string::npos);
    ASSERT_TRUE(platform::parseDialogTemplate(fixed, t, &error)) << error;
    EXPECT_EQ(t.width, 182);
    EXPECT_EQ(t.height, 85);
    EXPECT_EQ(t.style, platform::dlg::Popup | platform::dlg::Caption | platform::dlg::SysMenu |
                           platform::dlg::ModalFrame);
    // Inside quotes a doubled quote stands for one quote character, so the source text "Say
    // ""hi""" becomes Say "hi" and the third closing quote ends the string.
    EXPECT_EQ(t.caption, "Say \"hi\"");
    EXPECT_EQ(t.fontPoints, 8);
    ASSERT_EQ(t.controls.size(), 2u);
    // The default button is found from the defpushbutton kind; the template names it nowhere else.
    EXPECT_EQ(t.defaultButton(), 6);
    const platform::DialogControl* body = t.control(1009);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->kind, platform::ControlKind::Edit);
    EXPECT_EQ(body->style, platform::ctl::MultiLine | platform::ctl::ReadOnly);
    EXPECT_EQ(body->x, 7);
    EXPECT_EQ(body->height, 47);
}

TEST(DialogTemplate, RejectsDamagedTemplates) {
    // Every entry pairs a name for the failure message with a source that must be refused. The
    // numeric cases guard against silent wrapping: 999999999999 does not fit 32 bits, and 70000 is
    // above 65535, the largest 16-bit identifier.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"no DIALOG", "CONTROL 1 edit \"\" 1 1 1 1\n"},
        {"empty", ""},
        {"size missing", "DIALOG 10\n"},
        {"two DIALOG lines", "DIALOG 1 1\nDIALOG 2 2\n"},
        {"unknown kind", "DIALOG 1 1\nCONTROL 1 listbox \"\" 1 1 1 1\n"},
        {"unknown style", "DIALOG 1 1\nCONTROL 1 edit \"\" 1 1 1 1 wobbly\n"},
        {"unquoted text", "DIALOG 1 1\nCONTROL 1 edit text 1 1 1 1\n"},
        {"unclosed text", "DIALOG 1 1\nCONTROL 1 edit \"text 1 1 1 1\n"},
        {"negative position", "DIALOG 1 1\nCONTROL 1 edit \"\" -1 1 1 1\n"},
        {"huge number", "DIALOG 1 1\nCONTROL 1 edit \"\" 999999999999 1 1 1\n"},
        {"identifier beyond 16 bits", "DIALOG 1 1\nCONTROL 70000 edit \"\" 1 1 1 1\n"},
        {"duplicate identifier",
         "DIALOG 1 1\nCONTROL 1 edit \"\" 1 1 1 1\nCONTROL 1 edit \"\" 1 1 1 1\n"},
        {"size missing on a control", "DIALOG 1 1\nCONTROL 1 edit \"\" 1 1 1\n"},
        {"unknown statement", "DIALOG 1 1\nMENU 5\n"},
        {"unknown dialog style", "DIALOG 1 1\nSTYLE round\n"},
    };
    for (const auto& [name, src] : bad) {
        // A new template and a new error string for each case, so a message left by the previous
        // source cannot satisfy the check that this one was explained.
        platform::DialogTemplate t;
        std::string error;
        EXPECT_FALSE(platform::parseDialogTemplate(src, t, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(DialogTemplate, TheInfoAndQuestionTemplates) {
    platform::DialogTemplate info, question;
    // Both loads are asserted, because the checks below would otherwise read templates that were
    // never filled.
    ASSERT_TRUE(platform::loadDialogTemplate(129, info));
    ASSERT_TRUE(platform::loadDialogTemplate(135, question));
    EXPECT_EQ(info.number, 129u);
    EXPECT_EQ(std::make_pair(info.width, info.height), std::make_pair(277, 127));
    // The info box has no system menu while the question has one, yet both dialogs have to ignore
    // a close, as the scripted tests below check.
    EXPECT_FALSE(info.style & platform::dlg::SysMenu);
    const platform::DialogControl* body = info.control(1007);
    ASSERT_NE(body, nullptr);
    // The text starts 7 units in and is 263 wide, so it ends at 270 and leaves the same 7 units
    // free in a box 277 wide.
    EXPECT_EQ((std::vector<int>{body->x, body->y, body->width, body->height}),
              (std::vector<int>{7, 7, 263, 84}));
    EXPECT_TRUE(body->style & platform::ctl::VScroll);
    EXPECT_TRUE(body->style & platform::ctl::ReadOnly);
    EXPECT_EQ(info.defaultButton(), platform::kIdOk);

    EXPECT_EQ(std::make_pair(question.width, question.height), std::make_pair(182, 85));
    EXPECT_TRUE(question.style & platform::dlg::SysMenu);
    EXPECT_EQ(question.defaultButton(), platform::kIdYes);
    ASSERT_NE(question.control(platform::kIdNo), nullptr);
    EXPECT_EQ(question.control(platform::kIdNo)->x, 101);
    ASSERT_NE(question.control(1009), nullptr);
}

// The dialogs are driven through globals: the tests set captions, texts and flags, queue answers,
// run the dialog, then read what the headless backend recorded.
class InfoDialogsTest : public ::testing::Test {
protected:
    // The services are installed first, since the window is created on that backend and its
    // presents are counted there.
    void SetUp() override {
        backend = &platform::headless::installServices();
        resetProgramObjects();
        dialogs = backend->dialogs;
        window = std::make_unique<MainWindow>("Zorvik");
        window->create();
        // The global only borrows the window; the unique_ptr of the fixture owns it.
        mainWindow = window.get();
        textTable.load(builtInTextTable());
    }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown, so the global has to be cleared here
        // or it would point at a freed window.
        mainWindow = nullptr;
        textTable.clear();
    }
    // A running total, so tests compare it with a value read beforehand instead of expecting a
    // fixed number.
    uint64_t presents() const { return backend->window->presentCount; }

    platform::headless::Backend* backend = nullptr;
    platform::headless::HeadlessDialogs* dialogs = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(InfoDialogsTest, InfoShowsCaptionBodyAndOkThenClearsThem) {
    infoCaption = textTable.lookup("[txt_info_gamerules_head]");
    infoBody = textTable.lookup("[txt_info_gamerules_body]");
    // The answer has to be queued before the run, because runInfoDialog returns only when the
    // dialog has ended.
    dialogs->answer(DialogAnswer::press(platform::kIdOk));
    runInfoDialog();
    const platform::headless::ShownDialog* d = dialogs->last();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->number, 129u);
    EXPECT_EQ(d->initCaption, "How to play");
    // The text is looked up afresh, since infoBody is null again once the dialog has run.
    EXPECT_EQ(d->initTexts.at(1007), textTable.lookup("[txt_info_gamerules_body]"));
    EXPECT_EQ(d->initTexts.at(platform::kIdOk), "OK");
    // Black on white bands, the rest of the box light grey.
    EXPECT_EQ(d->readOnlyColours, (platform::ReadOnlyColours{0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0}));
    EXPECT_TRUE(d->ended);
    EXPECT_EQ(d->result, 0);
    // Clearing both pointers keeps the next info box from showing this one's caption and text.
    EXPECT_EQ(infoCaption, nullptr);
    EXPECT_EQ(infoBody, nullptr);
}

TEST_F(InfoDialogsTest, InfoWithoutBodyStillSetsTheOkText) {
    // This load has to replace the built-in table, not add to it: look-up returns the first match,
    // so a surviving [ok] record would still give "OK" instead of "Fine".
    textTable.load("|key|[ok]|str|Fine");
    dialogs->answer(DialogAnswer::enter());
    runInfoDialog();
    const platform::headless::ShownDialog* d = dialogs->last();
    // With no caption or body set, the box shows empty strings and not the text for a missing
    // translation.
    EXPECT_EQ(d->initTexts.at(1007), "");
    EXPECT_EQ(d->initCaption, "");
    EXPECT_EQ(d->initTexts.at(platform::kIdOk), "Fine");
    EXPECT_TRUE(d->ended);  // Enter answers the default button
}

TEST_F(InfoDialogsTest, InfoIgnoresEscapeAndCloseAndRepaintsTheGameWhenMoved) {
    dialogs->answer(DialogAnswer::escape());
    dialogs->answer(DialogAnswer::close());
    dialogs->answer(DialogAnswer::move());
    uint64_t before = presents();
    dialogs->answer(DialogAnswer::press(platform::kIdOk));
    runInfoDialog();
    const platform::headless::ShownDialog* d = dialogs->last();
    EXPECT_TRUE(d->ended);
    // Four answers used means that escape, close and move were each taken without ending the
    // dialog, and only the OK press ended it.
    EXPECT_EQ(d->answersUsed, 4);
    EXPECT_EQ(presents(), before + 1);  // the move, and only the move
}

// offered and answers are the input of a case; requested and answersUsed are what must come out of
// it.
struct QuestionCase {
    const char* name;
    bool offered;
    std::vector<DialogAnswer> answers;
    bool requested;
    int answersUsed;
};

TEST_F(InfoDialogsTest, RegistrationQuestionAnswers) {
    const std::vector<QuestionCase> cases = {
        {"Yes", true, {DialogAnswer::press(platform::kIdYes)}, true, 1},
        {"No", true, {DialogAnswer::press(platform::kIdNo)}, false, 1},
        {"Enter answers Yes", true, {DialogAnswer::enter()}, true, 1},
        {"Escape and close do nothing",
         true,
         {DialogAnswer::escape(), DialogAnswer::close(), DialogAnswer::press(platform::kIdNo)},
         false,
         3},
        {"Yes without an offer asks for nothing",
         false,
         {DialogAnswer::press(platform::kIdYes)},
         false,
         1},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        registrationOffered = c.offered;
        // The flag is reset for every case, because the first one leaves it true and the No case
        // after it expects false.
        registrationRequested = false;
        for (const DialogAnswer& a : c.answers) dialogs->answer(a);
        runRegistrationQuestion();
        const platform::headless::ShownDialog* d = dialogs->last();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->number, 135u);
        EXPECT_TRUE(d->ended);
        // In the escape case this has to be 3: had either of the first two answers ended the
        // dialog, the count would stop at 1 or 2.
        EXPECT_EQ(d->answersUsed, c.answersUsed);
        EXPECT_EQ(registrationRequested, c.requested);
        // The button texts are set with or without an offer; only the caption and the body depend
        // on it.
        EXPECT_EQ(d->initTexts.at(platform::kIdYes), "Yes");
        EXPECT_EQ(d->initTexts.at(platform::kIdNo), "No");
        if (c.offered) {
            EXPECT_EQ(d->initCaption, "Register your score");
            EXPECT_EQ(d->initTexts.at(1009), textTable.lookup("[regquery_body]"));
            EXPECT_EQ(d->initFocus, platform::kIdYes);
        } else {
            EXPECT_EQ(d->initCaption, "");
            EXPECT_EQ(d->initTexts.at(1009), "");
        }
    }
    // Nothing may be left over: an unused answer would be taken by the next dialog and shift every
    // later case by one.
    EXPECT_TRUE(dialogs->script.empty());
}

// Unlike the info box, where a move gives a single present, the question presents again for the
// paint that follows.
TEST_F(InfoDialogsTest, QuestionRepaintsTheGameOnPaintAndMove) {
    registrationOffered = true;
    uint64_t before = presents();
    dialogs->answer(DialogAnswer::move());
    dialogs->answer(DialogAnswer::press(platform::kIdNo));
    runRegistrationQuestion();
    // The first paint, then the move and the paint after it.
    EXPECT_EQ(presents(), before + 3);
}

TEST_F(InfoDialogsTest, AScriptThatRunsOutClosesTheDialogInsteadOfHanging) {
    registrationOffered = true;
    // No answer is queued, so the headless dialog gives up by itself and marks the run as
    // abandoned, which must not count as a Yes.
    runRegistrationQuestion();
    EXPECT_TRUE(dialogs->last()->abandoned);
    EXPECT_FALSE(registrationRequested);
}

TEST_F(InfoDialogsTest, MessageBoxesAnswerFromTheScript) {
    // Only one answer is queued. The first box takes the No, and the second finds the script empty
    // and gets OK.
    dialogs->answerMessage(platform::kIdNo);
    EXPECT_EQ(dialogs->messageBox("More?", "Sent", platform::MessageButtons::YesNo),
              platform::kIdNo);
    EXPECT_EQ(dialogs->messageBox("Done", "Reg OK", platform::MessageButtons::OkCancel),
              platform::kIdOk);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].caption, "Sent");
    EXPECT_EQ(dialogs->messages[1].buttons, platform::MessageButtons::OkCancel);
}

}  // namespace
