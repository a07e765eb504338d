// The remembered settings: every setting comes back at the next start, the
// designer's values when there is nothing to read or --defaults asks for
// them, --port over the remembered port, and a file that cannot be read or
// holds values of the wrong kind gives the designer's values for what it
// spoils, one message, and a window that starts all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "i18n/format.h"
#include "station/station_settings.h"
#include "tests/support/files.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Fixture for windows that work on one settings file inside a temporary folder. The config
// subfolder does not exist until WriteFile or a window makes it, so a test that calls neither
// first sees a true first start.
class Settings : public ::testing::Test {
 protected:
  // Built from file_ at each call, so changing file_ redirects both WriteFile and Open from then
  // on.
  fs::path File() const { return temp_.path() / "config" / file_; }
  void WriteFile(const std::string& text) {
    fs::create_directories(File().parent_path());
    // Binary mode keeps the junk bytes exact, and opening truncates what was there. The temporary
    // stream closes at the end of the statement, so the file is complete before a window opens on
    // it.
    std::ofstream(File(), std::ios::binary) << text;
  }
  // Makes a new window on File() and shows it. Errors are appended to messages_ across windows, so
  // a test that judges a later window alone must clear the list first. The callback holds this
  // fixture, so a window must not outlive it.
  std::unique_ptr<TForm1> Open(bool useDefaults = false,
                               const QString& port = {}) {
    WindowOptions options;
    options.showError = [this](const QString& m) {
      messages_.push_back(m.toStdString());
    };
    options.logDirectory = temp_.path() / "logs";
    options.settingsFile = QString::fromStdString(File().string());
    options.useDefaults = useDefaults;
    options.portPreset = port;
    auto form = std::make_unique<TForm1>(options);
    form->show();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has one to return.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();  // a message is shown once it is
    return form;
  }
  // Changes the settings in a window, closes it, opens the next on a copy
  // of the file: the settings a process wrote are cached in it, and the copy
  // makes the next window read what is on disk.
  std::unique_ptr<TForm1> RoundTrip(void (*change)(TForm1&)) {
    auto first = Open();
    change(*first);
    EXPECT_TRUE(first->close());
    first.reset();
    // The old path has to be taken before file_ changes, since File() gives the path of the copy
    // from then on.
    const fs::path written = File();
    file_ = "copy.ini";
    fs::copy_file(written, File());
    return Open();
  }

  TempFolder temp_;
  std::string file_ = "settings.ini";
  std::vector<std::string> messages_;
};

// One setting, with a way to change it and a way to recognise the change. They are plain function
// pointers, so the lambdas in the table cannot capture anything. EachSetting applies the change
// twice: to the window that stores it and to the one that gives the expected values.
struct SettingCase {
  const char* name;
  void (*change)(TForm1&);
  // True when `form` shows the changed value.
  bool (*changed)(const TForm1& form);
};

// Texts that the INI format must carry as they are: blanks at the ends, a
// comma (a list when unquoted), '=', ';', '#', '@', a line break, quotes,
// backslashes, Latvian and Russian letters, nothing at all.
const SettingCase kSettingCases[] = {
    {"RelayNames",
     [](TForm1& f) {
       // Entries 10, 11 and 15 look like a boolean, a group header and a number, yet must come
       // back as texts. The loop below reads 16 entries, so the table must not get shorter.
       const char* names[] = {
           " spaced ",  "a, b",        "x=y;z#w",     "@Variant(1)",
           "",          "Ūdens",       "ЖЖ реле",     "tab\there",
           "q\"uo\"te", "back\\slash", "true",        "[section]",
           "NDP2",      "1,2,3",       "line\nbreak", "16"};
       for (int i = 0; i < 16; ++i) f.RelayEdits[i]->setText(names[i]);
     },
     [](const TForm1& f) {
       return f.RelayEdits[0]->text() == " spaced " &&
              f.RelayEdits[1]->text() == "a, b" &&
              f.RelayEdits[2]->text() == "x=y;z#w" &&
              f.RelayEdits[3]->text() == "@Variant(1)" &&
              f.RelayEdits[4]->text().isEmpty() &&
              f.RelayEdits[5]->text() == "Ūdens" &&
              f.RelayEdits[6]->text() == "ЖЖ реле" &&
              f.RelayEdits[7]->text() == "tab\there" &&
              f.RelayEdits[8]->text() == "q\"uo\"te" &&
              f.RelayEdits[9]->text() == "back\\slash" &&
              f.RelayEdits[10]->text() == "true" &&
              f.RelayEdits[11]->text() == "[section]" &&
              f.RelayEdits[13]->text() == "1,2,3" &&
              f.RelayEdits[14]->text() == "line\nbreak" &&
              f.RelayEdits[15]->text() == "16";
     }},
    {"Port", [](TForm1& f) { f.Edit9->setText("/dev/serial/by-id/usb-X"); },
     [](const TForm1& f) {
       return f.Edit9->text() == "/dev/serial/by-id/usb-X";
     }},
    {"Speed", [](TForm1& f) { f.Edit10->setText(" 19200"); },
     [](const TForm1& f) { return f.Edit10->text() == " 19200"; }},
    {"DataBits", [](TForm1& f) { f.Edit11->setText("7"); },
     [](const TForm1& f) { return f.Edit11->text() == "7"; }},
    {"AutoSavePeriod", [](TForm1& f) { f.Edit12->setText("$E10"); },
     [](const TForm1& f) { return f.Edit12->text() == "$E10"; }},
    {"ClearAfterSave", [](TForm1& f) { f.CheckBox1->setChecked(false); },
     [](const TForm1& f) { return !f.CheckBox1->isChecked(); }},
    {"Reconnect", [](TForm1& f) { f.CheckBox2->setChecked(false); },
     [](const TForm1& f) { return !f.CheckBox2->isChecked(); }},
    {"LanguageRussian", [](TForm1& f) { f.RadioButton2->click(); },
     [](const TForm1& f) {
       // The captions are compared as well as the language, so a language that is read back but
       // not applied to the controls fails.
       return f.Language() == i18n::lgRussian &&
              f.Button1->text() == QStringLiteral("Старт СОМ") &&
              f.CheckBox2->text() == QStringLiteral("Переподключать");
     }},
    {"LanguageEnglish", [](TForm1& f) { f.RadioButton3->click(); },
     [](const TForm1& f) {
       return f.Language() == i18n::lgEnglish &&
              f.Label2->text() == QStringLiteral("Names a relay");
     }},
};

class EachSetting : public Settings,
                    public ::testing::WithParamInterface<SettingCase> {};

// The first check looks for the changed value itself. The second compares the complete settings
// with those of a fresh window given the same change, so a setting that disturbs another one on
// its way through the file is found too.
TEST_P(EachSetting, ComesBackAtTheNextStartAndLeavesTheOthersAlone) {
  auto next = RoundTrip(GetParam().change);
  EXPECT_TRUE(GetParam().changed(*next));
  // Everything else is as the designer set it.
  StationSettings others = DesignerSettings();
  StationSettings shown = next->CurrentSettings();
  auto again = std::make_unique<TForm1>();  // a window that reads nothing
  GetParam().change(*again);
  StationSettings expected = again->CurrentSettings();
  EXPECT_TRUE(shown == expected);
  // Guards the case itself: a change that happened to equal the designer's value would pass the
  // checks above without anything having been stored.
  EXPECT_FALSE(others == expected);
  // front() is evaluated only when the check fails, that is when the list has an entry; on an
  // empty list it would be undefined.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

INSTANTIATE_TEST_SUITE_P(All, EachSetting, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and no
                           // name twice, so the names in the table must keep to that.
                           return std::string(info.param.name);
                         });

TEST_F(Settings, AFirstStartHasTheDesignersValuesAndWritesTheFileAtClosing) {
  auto form = Open();
  EXPECT_TRUE(form->CurrentSettings() == DesignerSettings());
  EXPECT_EQ(form->Label1->text().toStdString(), i18n::InitialLabel1);
  EXPECT_FALSE(fs::exists(File()));  // opening writes nothing
  EXPECT_TRUE(form->close());
  // Nothing in this test made the config folder, so closing has to create it along with the file.
  EXPECT_TRUE(fs::is_regular_file(File()));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(Settings, DefaultsTakeTheDesignersValuesOverTheRemembered) {
  auto first = Open();
  first->Edit10->setText("115200");
  first->RadioButton3->click();
  first->close();
  first.reset();
  // The file now holds 115200 and English; both must be ignored here, although the file is there
  // and can be read.
  auto form = Open(/*useDefaults=*/true);
  EXPECT_TRUE(form->CurrentSettings() == DesignerSettings());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(Settings, ThePortOptionWinsOverTheRememberedPort) {
  auto first = Open();
  first->Edit9->setText("ttyUSB0");
  first->Edit10->setText("4800");
  first->close();
  first.reset();
  auto form = Open(false, QStringLiteral("/dev/pts/9"));
  EXPECT_EQ(form->Edit9->text(), QStringLiteral("/dev/pts/9"));
  // The option replaces the port alone: the speed still comes from the file.
  EXPECT_EQ(form->Edit10->text(), QStringLiteral("4800"));
}

TEST_F(Settings, AreWrittenAtASuccessfulStartCom) {
  // Declared before the window, so the line is still there when the window is destroyed.
  PtyPair line;
  auto form = Open();
  form->Edit9->setText(QString::fromStdString(line.SlavePath()));
  form->Edit12->setText("600");
  // The third character is the letter O, not a zero, so the speed is no number and the start
  // fails.
  form->Edit10->setText("96O0");
  form->Button1->click();  // fails: nothing is written
  EXPECT_FALSE(fs::exists(File()));
  form->Edit10->setText("9600");
  form->Button1->click();
  ASSERT_TRUE(form->Button2->isVisible());
  // Read while the window is still open, so the values can only have been written by the start and
  // not by closing.
  const LoadedSettings loaded =
      LoadSettings(QString::fromStdString(File().string()));
  EXPECT_EQ(loaded.values.port.toStdString(), line.SlavePath());
  EXPECT_EQ(loaded.values.autoSavePeriod, QStringLiteral("600"));
  form->Button2->click();
}

TEST_F(Settings, ADefaultWindowReadsAndWritesNoSettings) {
  EXPECT_TRUE(WindowOptions{}.settingsFile.isEmpty());
}

TEST_F(Settings, TheUsersFileIsInTheConfigurationFolder) {
  // Just the end of the path is compared, because its beginning depends on the user and the
  // environment.
  const QString file = UserSettingsFile();
  EXPECT_TRUE(file.endsWith(u"/relay-monitor/relay-monitor.ini"))
      << file.toStdString();
}

// --- What the file may hold --------------------------------------------------

struct BadFileCase {
  const char* name;
  void (*make)(const fs::path& file);
};

// Things at the file's path that cannot be read as a settings file. Opening a FIFO for reading
// normally blocks until a writer comes, so a plain open would hang the window. The link points to
// a name that does not exist, and 2 << 20 is 2,097,152 characters, beyond the size that is
// accepted.
const BadFileCase kUnreadable[] = {
    {"AFolder", [](const fs::path& f) { fs::create_directories(f); }},
    {"AFifo", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
    {"ALinkToNothing",
     [](const fs::path& f) { fs::create_symlink(f.string() + ".gone", f); }},
    {"TooLarge",
     [](const fs::path& f) { std::ofstream(f) << std::string(2 << 20, 'x'); }},
};

class UnreadableFile : public Settings,
                       public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(UnreadableFile, GivesTheDesignersValuesAndOneMessage) {
  // The makers of the FIFO, the link and the large file create the last path element alone and
  // would fail without the folder.
  fs::create_directories(File().parent_path());
  GetParam().make(File());
  auto form = Open();
  EXPECT_TRUE(form->CurrentSettings() == DesignerSettings());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Saglabātos iestatījumus nevarēja nolasīt no " +
                              File().string() +
                              "; izmantoti sākotnējie iestatījumi.");
  EXPECT_TRUE(form->close());  // and closing does not hang on it either
}

INSTANTIATE_TEST_SUITE_P(All, UnreadableFile, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Settings, KeysOfTheWrongKindKeepTheDesignersValuesTheOthersAreRead) {
  // An unquoted comma makes a list in the INI format, so input2 is of the wrong kind here, while
  // the same text stored by a window comes back whole. The last line is not even valid UTF-8, yet
  // it neither spoils the other keys nor appears in the message.
  WriteFile(
      "[port]\n"
      "field=ttyUSB3\n"
      "speed=9600, 19200\n"       // a list, not a text
      "dataBits=@ByteArray(7)\n"  // a byte array
      "[save]\n"
      "autoSavePeriod=@Rect(1 2 3 4)\n"
      "clearAfterSave=maybe\n"
      "[line]\n"
      "reconnect=false\n"
      "[window]\n"
      "language=de\n"
      "[relays]\n"
      "input1=Pump\n"
      "input2=a, b\n"
      "\xff\xfe garbage line without equals\n");
  auto form = Open();
  const StationSettings d = DesignerSettings();
  EXPECT_EQ(form->Edit9->text(), QStringLiteral("ttyUSB3"));
  EXPECT_EQ(form->Edit10->text(), d.speed);
  EXPECT_EQ(form->Edit11->text(), d.dataBits);
  EXPECT_EQ(form->Edit12->text(), d.autoSavePeriod);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  // The box is ticked in a new window, so finding it cleared proves that a good key is read
  // between bad ones.
  EXPECT_FALSE(form->CheckBox2->isChecked());
  EXPECT_EQ(form->Language(), i18n::lgLatvian);
  EXPECT_EQ(form->RelayEdits[0]->text(), QStringLiteral("Pump"));
  EXPECT_EQ(form->RelayEdits[1]->text(), d.relayNames[1]);
  // input3 is absent from the file: it gets the designer's name too, but is not reported as
  // invalid.
  EXPECT_EQ(form->RelayEdits[2]->text(), d.relayNames[2]);
  ASSERT_EQ(messages_.size(), 1u);
  // The keys come in the program's order, not the file's: relays stands first although its group
  // is the last one in the file.
  EXPECT_EQ(messages_[0],
            "Daži saglabātie iestatījumi failā " + File().string() +
                " ir nederīgi (relays/input2, port/speed, port/dataBits, "
                "save/autoSavePeriod, save/clearAfterSave, window/language); "
                "to vietā izmantotas sākotnējās vērtības.");

  // The next closing writes the values the window holds, and the start
  // after it has nothing to complain about.
  EXPECT_TRUE(form->close());
  form.reset();
  messages_.clear();
  auto next = Open();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The good value has survived both the bad keys beside it and the rewriting at closing.
  EXPECT_EQ(next->Edit9->text(), QStringLiteral("ttyUSB3"));
}

// Files this program did not write: one message naming the file and the
// name it is kept under; the fresh file written at closing replaces
// nothing.
struct JunkCase {
  const char* name;
  // A std::string and not a char pointer, because the random bytes may contain zeros, which would
  // end a C string early.
  std::string bytes;
};

// A linear congruential generator with a fixed seed, so every run gets the same bytes and a
// failure can be repeated. The unsigned arithmetic wraps at 32 bits: the first state is
// 3554416254, shifted right by 16 it is 54236, and its low eight bits give 220. The shift skips
// the lowest bits, which repeat after a short period.
std::string RandomBytes(std::size_t n) {
  std::string bytes(n, '\0');
  unsigned state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// Each entry spoils the file as a whole, so even its readable keys are not used: the third has a
// proper port group, but a key stands before it. In the last, the hex escape ends before the m,
// which is no hex digit, so the byte is 1.
const JunkCase kJunk[] = {
    {"RandomBytes", RandomBytes(4096)},
    {"NoGroup", "no sections at all"},
    {"KeysBeforeAnyGroup", "field=ttyUSB0\n[port]\nspeed=9600\n"},
    {"AQuoteThatNeverCloses",
     "[relays]\ninput1=\"Pump\ninput2=Fan\n[port]\nfield=ttyUSB0\n"},
    {"AControlCharacter", "[relays]\ninput1=Pu\x01mp\n"},
};

class JunkFile : public Settings,
                 public ::testing::WithParamInterface<JunkCase> {};

TEST_P(JunkFile, IsKeptAsideWithOneMessageAndNeverWrittenOver) {
  WriteFile(GetParam().bytes);
  auto form = Open();
  EXPECT_TRUE(form->CurrentSettings() == DesignerSettings());
  const fs::path kept = File().string() + ".kept";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            i18n::FormatText(i18n::SettingsNotSettingsFormat[i18n::lgLatvian],
                             {File().string(), kept.string()}));
  // Checked while the window is open: the bytes are already under the kept name before closing
  // writes a fresh file.
  EXPECT_EQ(ReadFile(kept), GetParam().bytes);
  // A value unlike the designer's, so that finding it at the next start proves the fresh file was
  // written and read.
  form->Edit10->setText("4800");
  EXPECT_TRUE(form->close());
  form.reset();
  EXPECT_EQ(ReadFile(kept), GetParam().bytes);
  // The fresh file is read at the next start, without a word.
  messages_.clear();
  auto next = Open();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(next->Edit10->text(), QStringLiteral("4800"));
}

INSTANTIATE_TEST_SUITE_P(All, JunkFile, ::testing::ValuesIn(kJunk),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Settings, AKeptFileIsNeverReplacedByTheNextOne) {
  WriteFile("first junk");
  // The window is a temporary, destroyed at the end of the statement. Its closing leaves a fresh
  // settings file, which the next WriteFile replaces with junk again.
  Open()->close();
  WriteFile("second junk");
  auto form = Open();
  EXPECT_EQ(ReadFile(File().string() + ".kept"), "first junk");
  // The first name is taken, so a number is added to it, starting at 2.
  EXPECT_EQ(ReadFile(File().string() + ".kept-2"), "second junk");
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[1].find(File().string() + ".kept-2"), std::string::npos);
}

// The file stays for its other readers; a copy keeps the values the next
// store writes over.
TEST_F(Settings, KeysOfTheWrongKindKeepACopyBeforeTheFileIsWrittenAgain) {
  // One bad value, the speed, and a group this program does not know, in a file that is otherwise
  // well formed.
  const std::string bytes =
      "[port]\nfield=ttyUSB3\nspeed=9600, 19200\n[other]\nkey=kept\n";
  WriteFile(bytes);
  auto form = Open();
  EXPECT_EQ(form->Edit9->text(), QStringLiteral("ttyUSB3"));
  ASSERT_EQ(messages_.size(), 1u);
  // The copy must exist before closing, since that is when the bad value in the file is
  // overwritten.
  EXPECT_EQ(ReadFile(File().string() + ".kept"), bytes);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ReadFile(File().string() + ".kept"), bytes);
  const std::string written = ReadFile(File());
  // What the program writes has to pass its own check for settings, even with the unknown group
  // still inside.
  EXPECT_TRUE(LooksLikeSettings(QByteArray::fromStdString(written)));
  EXPECT_NE(written.find("key=kept"), std::string::npos) << written;
  // The list has been replaced by the speed the window held, so it remains in the copy alone.
  EXPECT_EQ(written.find("9600, 19200"), std::string::npos) << written;
}

TEST_F(Settings, AnEmptyOrForeignFileGivesTheDesignersValuesSilently) {
  // Unlike the junk cases, an empty file and one with a proper but unknown group are not faults:
  // there is just nothing to read, so no message may appear.
  for (const char* text : {"", "[other]\nkey=value\n"}) {
    SCOPED_TRACE(text);
    WriteFile(text);
    auto form = Open();
    EXPECT_TRUE(form->CurrentSettings() == DesignerSettings());
  }
  // Looked at after the loop, so a message from either file fails the test.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
