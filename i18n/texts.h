// Every text of the three interface languages, UTF-8, one table per kind of
// text, each indexed by Language. Several Russian texts start with the Latin
// capital C (U+0043) and not the Cyrillic С (U+0421): they are written here
// with an explicit "C" so that nobody "fixes" them by accident; stored log
// files rely on those exact bytes.
#pragma once

#include <array>
#include <string_view>

namespace i18n {

enum Language { lgLatvian = 0, lgRussian = 1, lgEnglish = 2 };

inline constexpr int kLanguageCount = 3;
inline constexpr int kInputCount = 16;

template <typename T>
using PerLanguage = std::array<T, kLanguageCount>;
using Text = std::string_view;

// --- Window prompts and captions -----------------------------------------

inline constexpr PerLanguage<Text> StartPrompt = {
    "Uzspiediet Start COM un palaidīsiet kontroles ierīci.",
    "Нажмите Старт СОМ и запустите контрольное устройство",
    "Press Start COM and will start the device of control.",
};
inline constexpr PerLanguage<Text> StopPrompt = {
    "Uzspiediet Stop COM lai apturet cikl.",
    "Нажмите Стоп СОМ для остаова контроля",
    "Press Stop COM for stop.",
};
// Label1 opens with the Latvian start prompt followed by one blank.
inline constexpr Text InitialLabel1 =
    "Uzspiediet Start COM un palaidīsiet kontroles ierīci. ";

// The captions a language switch rewrites, in the order they are set.
struct Captions {
  Text label2;
  Text button1;
  Text button2;
  Text button3Prefix;  // followed by the log folder's display name
  Text groupBox1;
  Text label11;
  Text label12;
  Text label13;
  Text label14;
  Text checkBox1;
};
inline constexpr PerLanguage<Captions> CaptionTable = {{
    {"Releju nosaukums", "Start COM", "Stop COM", "Saglabāt uz ",
     "Uzstadišanas", "№COM port", "atrums", "Daudzums. Bit.",
     "Autom saglab laiks sek.", "Auto saglabašana"},
    {"Названия реле", "Старт СОМ", "Стоп СОМ", "Сохранить в ", "Установки",
     "№СОМ порта", "скорость", "Кол. бит", "Время авто. сохр.",
     "Авто сохранение"},
    {"Names a relay", "Start COM", "Stop COM", "Save in ", "Options",
     "#COM port", "Speed", "bit num.", "Auto save tim. sek.", "Auto save"},
}};

// Texts no language changes.
inline constexpr Text RadioGroup1Caption =
    "Valoda         Язык             Language";
inline constexpr std::array<Text, kLanguageCount> LanguageButtonCaption = {
    "Latviešu", "Русский", "English"};
inline constexpr Text Button4Caption = "TEST LOG";
inline constexpr Text Memo2InitialLine = "TEST";

// --- Inputs ----------------------------------------------------------------

// Caption of the label before each relay-name field, input 1 first.
inline constexpr std::array<Text, kInputCount> RelayLabel = {
    "N1", "N2",     "N3",     "N4",     "N5",     "N6",     "N7",     "N8",
    "N9", "NA(10)", "NB(11)", "NC(12)", "ND(13)", "NE(14)", "NF(15)", "NG(16)"};
inline constexpr std::array<Text, kInputCount> DefaultRelayName = {
    "NDP2", "N1IP1", "1-3SP", "CDP2",          "5SP",  "2-4SP", "COS", "6 SP",
    "KI",   "NOS",   "CVOSM", "1P2 - 11-13SP", "NKPM", "2P2",   "OK",  "3P2"};

// --- Monitoring run --------------------------------------------------------

// Followed by DateText, " ", TimeText. Russian: Latin C, then Cyrillic ТАРТ.
inline constexpr PerLanguage<Text> RunStartWord = {" STARTS ",
                                                   " C"
                                                   "ТАРТ ",
                                                   " START "};

// --- Status change log -----------------------------------------------------

struct StateWords {
  Text on;   // state 1
  Text off;  // state 0
};
inline constexpr PerLanguage<StateWords> StateWord = {{
    {"Ieslegts.", "Izslegts."},
    {"Замкнут.", "Разомкнут."},
    {"Connect.", "Disconnect."},
}};
// Russian start suffix: Latin C; Russian stop suffix: Cyrillic С throughout.
inline constexpr PerLanguage<Text> StartHeaderSuffix = {" STARTS kontroles",
                                                        " C"
                                                        "тарт контроля",
                                                        " START kontrol"};
inline constexpr PerLanguage<Text> StopHeaderSuffix = {
    " STOP kontroles", " СТОП контроля", " STOP kontrol"};

// --- Memory dump log -------------------------------------------------------

// English has two title lines: its own, then the Latvian one.
inline constexpr PerLanguage<std::array<Text, 2>> DumpTitleLines = {{
    {"Datu pieņemšna no UK", ""},
    {"Прием данных с устройства УК", ""},
    {"Reception of information UK", "Datu pieņemšna no UK"},
}};
inline constexpr PerLanguage<int> DumpTitleLineCount = {1, 1, 2};

// The header label of input i is InputLabelPrefix + designation + " - ".
inline constexpr PerLanguage<Text> InputLabelPrefix = {"ievads#", "вывод#",
                                                       "in#"};
inline constexpr std::array<Text, kInputCount> InputLabelDesignation = {
    "1", "2",     "3",     "4",     "5",     "6",     "7",     "8",
    "9", "A(10)", "B(11)", "C(12)", "D(13)", "E(14)", "F(15)", "G(16)"};
inline constexpr Text InputLabelSuffix = " - ";

// Marks of a cell line: the input's designation for state 1, "x" for 0,
// each followed by one blank.
inline constexpr std::array<Text, kInputCount> MarkOn = {
    "1 ", "2 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ",
    "9 ", "A ", "B ", "C ", "D ", "E ", "F ", "G "};
inline constexpr Text MarkOff = "x ";

// Russian markers: Latin C, then Cyrillic.
inline constexpr PerLanguage<Text> StartMarkerLine = {" STARTS kontroles",
                                                      " C"
                                                      "тарт контроля",
                                                      " START kontrol"};
inline constexpr PerLanguage<Text> StopMarkerLine = {" STOP kontroles",
                                                     " C"
                                                     "ТОП контроля",
                                                     " STOP kontrol"};
inline constexpr PerLanguage<Text> EmptyCellText = {
    "Atmiņas šuna ir tukša", "Ячейка памяти пуста", "A memory cell is empty"};

inline constexpr Text SeparatorLine = " ";

// --- Raw input trace -------------------------------------------------------

inline constexpr Text TraceInputStringSuffix = " input string";
inline constexpr Text TraceByteSuffix = "num";

// --- Errors of Start COM and the serial component --------------------------

// The serial component's failures, as the operator has always seen them.
inline constexpr Text PortAlreadyOpenText = "Порт уже открыт";
inline constexpr Text PortOpenErrorText = "Ошибка открытия порта";
// Ends in a blank.
inline constexpr Text NotACharDeviceText = "Неверный указатель. ";
inline constexpr Text ReadThreadErrorText = "Unable to create Read thread";
// %s stands for the field's text exactly as typed.
inline constexpr Text NotAnIntegerFormat = "'%s' is not a valid integer value";
// Our own messages where the port refuses a setting or fails during a run,
// or the auto-save period does not fit the timer; each names the value.
inline constexpr PerLanguage<Text> PortRejectsSpeedFormat = {
    "Ports %s nepieņem ātrumu %s bit/s",
    "Порт %s не принимает скорость %s бит/с",
    "Port %s does not accept the speed %s bit/s",
};
inline constexpr PerLanguage<Text> PortRejectsDataBitsFormat = {
    "Ports %s nepieņem %s datu bitus",
    "Порт %s не принимает %s бит данных",
    "Port %s does not accept %s data bits",
};
inline constexpr PerLanguage<Text> PortReadFailedFormat = {
    "Porta %s nolasīšana neizdevās: %s",
    "Чтение порта %s не удалось: %s",
    "Reading port %s failed: %s",
};
// The reason when the device's end of the line has gone (a hang-up).
inline constexpr PerLanguage<Text> LineHungUpText = {
    "līnija tika pārtraukta",
    "линия была разорвана",
    "the line was hung up",
};
// The reason of a lost line when the port did not open again, by why.
inline constexpr PerLanguage<Text> PortMissingText = {
    "ports nav atrodams",
    "порт не найден",
    "the port is not there",
};
inline constexpr PerLanguage<Text> PortBusyText = {
    "portu izmanto cita programma",
    "порт занят другой программой",
    "another program holds the port",
};
inline constexpr PerLanguage<Text> PortNotOpenedText = {
    "portu neizdevās atvērt",
    "порт не удалось открыть",
    "the port did not open",
};
inline constexpr PerLanguage<Text> AutoSavePeriodRangeFormat = {
    "Automātiskās saglabāšanas periods %s s ir ārpus robežām (0 līdz %s s)",
    "Период автосохранения %s с вне допустимых пределов (от 0 до %s с)",
    "The auto-save period %s s is out of range (0 to %s s)",
};

// --- Reconnect -------------------------------------------------------------

// The check box under CheckBox1: the run waits for a lost line to come back.
inline constexpr PerLanguage<Text> ReconnectCaption = {
    "Atjaunot sakarus", "Переподключать", "Reconnect"};
// Label1 while a run waits for its line.
inline constexpr PerLanguage<Text> WaitingPrompt = {
    "Gaida sakarus ar ierīci...", "Ожидание связи с устройством...",
    "Waiting for the line to the device..."};
// The two log lines: the word, DateText, " ", TimeText, " ", then the
// details: the port's name and the reason, or the port's name and how long
// the line was away (hours:minutes:seconds).
inline constexpr PerLanguage<Text> LineLostWord = {
    " SAKARI ZUDUŠI ", " СВЯЗЬ ПОТЕРЯНА ", " LINE LOST "};
inline constexpr PerLanguage<Text> LineLostDetailFormat = {"%s: %s", "%s: %s",
                                                           "%s: %s"};
// The line of a run started at launch whose port did not open: the run
// waits for the port, which has never been open, so no line was lost.
inline constexpr PerLanguage<Text> PortNotOpenedWord = {
    " PORTU NEVAR ATVĒRT ", " ПОРТ НЕ ОТКРЫВАЕТСЯ ", " PORT NOT OPENED "};
inline constexpr PerLanguage<Text> PortNotOpenedDetailFormat = {
    "%s: %s; gaida portu", "%s: %s; ожидание порта", "%s: %s; waiting for it"};
// At a reconnect another adapter holds the port's name: the port, the
// device found there, the run's own.
inline constexpr PerLanguage<Text> OtherDeviceWord = {
    " CITA IERĪCE ", " ДРУГОЕ УСТРОЙСТВО ", " ANOTHER DEVICE "};
inline constexpr PerLanguage<Text> OtherDeviceDetailFormat = {
    "%s: %s, nevis %s; netiek atvērta", "%s: %s, а не %s; не открывается",
    "%s: %s, not %s; not opened"};
inline constexpr PerLanguage<Text> LineBackWord = {
    " SAKARI ATJAUNOTI ", " СВЯЗЬ ВОССТАНОВЛЕНА ", " LINE BACK "};
inline constexpr PerLanguage<Text> LineBackDetailFormat = {
    "%s, pārtraukums %s", "%s, перерыв %s", "%s, away for %s"};

// --- The list of ports under the port field --------------------------------

inline constexpr PerLanguage<Text> NoPortsText = {
    "Seriālie porti nav atrasti", "Последовательные порты не найдены",
    "No serial ports found"};

// --- Remembered settings ---------------------------------------------------

// The settings file could not be read at all; %s is its name.
inline constexpr PerLanguage<Text> SettingsUnreadableFormat = {
    "Saglabātos iestatījumus nevarēja nolasīt no %s; izmantoti sākotnējie "
    "iestatījumi.",
    "Не удалось прочитать сохранённые настройки из %s; взяты исходные "
    "настройки.",
    "The remembered settings could not be read from %s; the original "
    "settings are used.",
};
// Some keys held values of the wrong kind; %s the file, %s the keys.
// A file in the settings' place that this program did not write (binary
// bytes, no group, a quote that never closes): its name, then the name it
// is kept under.
inline constexpr PerLanguage<Text> SettingsNotSettingsFormat = {
    "%s nav iestatījumu fails; tas saglabāts kā %s, un izmantoti sākotnējie "
    "iestatījumi.",
    "%s не является файлом настроек; он сохранён как %s, взяты исходные "
    "настройки.",
    "%s is not a settings file; it is kept as %s, and the original settings "
    "are used.",
};
// The same when it could not be put aside; %s is the reason. It is left as
// it is and not written over.
inline constexpr PerLanguage<Text> SettingsNotKeptFormat = {
    "%s nav iestatījumu fails, un to nevarēja pārdēvēt (%s); tas paliek, kā "
    "ir, iestatījumi netiek saglabāti, un izmantoti sākotnējie iestatījumi.",
    "%s не является файлом настроек, и его не удалось переименовать (%s); он "
    "остаётся как есть, настройки не запоминаются, взяты исходные настройки.",
    "%s is not a settings file, and it could not be renamed (%s); it is left "
    "as it is, the settings are not remembered, and the original settings are "
    "used.",
};
inline constexpr PerLanguage<Text> SettingsBadKeysFormat = {
    "Daži saglabātie iestatījumi failā %s ir nederīgi (%s); to vietā "
    "izmantotas sākotnējās vērtības.",
    "Некоторые сохранённые настройки в %s неверны (%s); для них взяты "
    "исходные значения.",
    "Some remembered settings in %s are not valid (%s); their original "
    "values are used.",
};

// Closing the window when the last lines could not be saved; %s is the
// reason. The answer Yes closes without saving, No keeps the window open.
inline constexpr PerLanguage<Text> CloseUnsavedQuestion = {
    "Žurnālu neizdevās saglabāt: %s\nAizvērt bez saglabāšanas?",
    "Не удалось сохранить журнал: %s\nЗакрыть без сохранения?",
    "The log could not be saved: %s\nClose without saving?",
};
// The buttons of that question.
struct AnswerButtons {
  Text yes;
  Text no;
};
inline constexpr PerLanguage<AnswerButtons> CloseQuestionButtons = {{
    {"Jā", "Nē"},
    {"Да", "Нет"},
    {"Yes", "No"},
}};
// Added to that question when the journal keeps the unsaved lines.
inline constexpr PerLanguage<Text> CloseKeepsJournalNote = {
    "Nesaglabātās rindas paliek rezerves kopijā un nākamajā palaišanā tiks "
    "ierakstītas jaunā failā.",
    "Несохранённые строки останутся в резервной копии и при следующем "
    "запуске будут записаны в новый файл.",
    "The unsaved lines stay in the backup copy and go to a new file at the "
    "next start.",
};

// --- The journal (the backup copy of the unsaved lines) --------------------

// At start, for each journal of a run that ended without saving: the number
// of its lines, then the file they were written to.
inline constexpr PerLanguage<Text> RecoveredLinesFormat = {
    "Iepriekšējais darbs beidzās bez saglabāšanas; tā rindas (%s) ierakstītas "
    "failā %s",
    "Предыдущая работа завершилась без сохранения; её строки (%s) записаны в "
    "файл %s",
    "An earlier run ended without saving; its lines (%s) were written to %s",
};
// At start, for a save that the end of an earlier run interrupted once its
// file was complete: the number of its lines, then the file's name now.
inline constexpr PerLanguage<Text> FinishedSaveFormat = {
    "Iepriekšējā darba beigas pārtrauca saglabāšanu; tās rindas (%s) ir "
    "failā %s",
    "Завершение предыдущей работы прервало сохранение; его строки (%s) "
    "находятся в файле %s",
    "The end of an earlier run interrupted a save; its lines (%s) are in %s",
};
// The same when the file could not be written; %s is the reason.
inline constexpr PerLanguage<Text> RecoveryFailedFormat = {
    "Iepriekšējais darbs beidzās bez saglabāšanas, bet tā rindas neizdevās "
    "ierakstīt žurnālu mapē: %s. Tās paliek rezerves kopijā līdz nākamajai "
    "palaišanai",
    "Предыдущая работа завершилась без сохранения, но её строки не удалось "
    "записать в папку журналов: %s. Они остаются в резервной копии до "
    "следующего запуска",
    "An earlier run ended without saving, but its lines could not be written "
    "to the log folder: %s. They stay in the backup copy until the next start",
};
// The journal cannot be written (read-only folder, full disk); %s is the
// reason. Told once; the next save tries the journal again.
inline constexpr PerLanguage<Text> JournalFailedFormat = {
    "Rezerves kopiju nevar ierakstīt: %s. Līdz nākamajai saglabāšanai rindas "
    "glabājas tikai atmiņā",
    "Не удаётся записать резервную копию: %s. До следующего сохранения строки "
    "хранятся только в памяти",
    "The backup copy cannot be written: %s. Until the next save, the lines are "
    "kept only in memory",
};

// --- The memory of the log view ----------------------------------------------

// A log line: the oldest lines, every one already in a saved file, left
// the view to keep its memory under the cap: their number, then the cap
// in MB; the date and time follow.
inline constexpr PerLanguage<Text> OldLinesLeftFormat = {
    "%s vecākās rindas, visas jau saglabātas, izņemtas no skata, lai tas "
    "neaizņemtu vairāk par %s MB atmiņas",
    "%s самых старых строк, все уже сохранены, убраны из просмотра, чтобы он "
    "не занимал больше %s МБ памяти",
    "%s oldest lines, all of them saved, left the view so that it takes no "
    "more than %s MB of memory",
};

// --- Why a file of the program's own could not be written ------------------

// The reasons a user knows for a journal or settings file that cannot be
// written; shown inside the messages above.
inline constexpr PerLanguage<Text> ReadOnlyReason = {
    "datu nesējs ir tikai lasāms",
    "носитель доступен только для чтения",
    "the disk is read-only",
};
inline constexpr PerLanguage<Text> MissingFolderReason = {
    "mape neeksistē",
    "папка не существует",
    "the folder does not exist",
};
inline constexpr PerLanguage<Text> AccessDeniedReason = {
    "piekļuve liegta",
    "доступ запрещён",
    "access denied",
};
inline constexpr PerLanguage<Text> DiskFullReason = {
    "disks ir pilns",
    "диск заполнен",
    "the disk is full",
};
inline constexpr PerLanguage<Text> TooManyOpenFilesReason = {
    "atvērts pārāk daudz failu",
    "открыто слишком много файлов",
    "too many files are open",
};

}  // namespace i18n
