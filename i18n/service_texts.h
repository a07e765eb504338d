// The texts of the station service (relay-monitord) in the three languages:
// its one-line state for the service manager and what it says about its
// configuration. UTF-8, each table indexed by Language.
#pragma once

#include "i18n/texts.h"

namespace i18n {

// --- The service's state (systemctl status) ---------------------------------

// The line is open; %s is the number of log lines that no save has written
// yet, its digits grouped by ServiceDigitGroupSeparator.
inline constexpr PerLanguage<Text> ServiceLineOkFormat = {
    "sakari kārtībā, %s rindas kopš pēdējās saglabāšanas",
    "связь в порядке, %s строк с последнего сохранения",
    "line ok, %s lines since the last save",
};
// The run waits for its port; %s is the port's name.
inline constexpr PerLanguage<Text> ServiceWaitingFormat = {
    "gaida %s", "ожидание %s", "waiting for %s"};
inline constexpr PerLanguage<Text> ServiceStartingText = {"palaišana", "запуск",
                                                          "starting"};
inline constexpr PerLanguage<Text> ServiceStoppingText = {
    "apturēšana", "остановка", "stopping"};
inline constexpr PerLanguage<Text> ServiceDigitGroupSeparator = {" ", " ", ","};

// --- The service's own entries in the system journal ----------------------

// A save; %s the file.
inline constexpr PerLanguage<Text> ServiceSavedFormat = {
    "Žurnāls saglabāts failā %s", "Журнал сохранён в файл %s",
    "The log was saved to %s"};
inline constexpr PerLanguage<Text> ServiceRunStoppedText = {
    "Uzraudzība apturēta", "Наблюдение остановлено", "Monitoring stopped"};
// The port is not there yet; %s the port, %s the reason.
inline constexpr PerLanguage<Text> ServiceWaitingForPortFormat = {
    "Gaida portu %s: %s", "Ожидание порта %s: %s",
    "Waiting for the port %s: %s"};
inline constexpr PerLanguage<Text> ServiceReloadedText = {
    "Konfigurācija pārlasīta", "Конфигурация перечитана",
    "The configuration was read again"};
// After a re-read that changed them.
inline constexpr PerLanguage<Text> ServiceNextStartText = {
    "Jaunā žurnālu mape, nosaukums un brokera iestatījumi stāsies spēkā "
    "nākamajā palaišanā",
    "Новая папка журналов, имя и настройки брокера вступят в силу при "
    "следующем запуске",
    "The new log folder, name and broker settings take effect at the next "
    "start"};
// The station cannot start; %s the reason.
inline constexpr PerLanguage<Text> ServiceCannotStartFormat = {
    "Staciju nevar palaist: %s", "Станцию не удаётся запустить: %s",
    "The station cannot start: %s"};

// [mqtt] enabled in a build without the broker's client.
inline constexpr PerLanguage<Text> ServiceNoBrokerText = {
    "šī programma ir veidota bez MQTT brokera klienta",
    "эта программа собрана без клиента брокера MQTT",
    "this program was built without the MQTT broker's client"};

// --- The configuration file -------------------------------------------------

// One line: the file, the key (or the file's own problem), why.
inline constexpr PerLanguage<Text> ConfigProblemFormat = {
    "%s: %s: %s", "%s: %s: %s", "%s: %s: %s"};
// The file as a whole; %s the system's reason.
inline constexpr PerLanguage<Text> ConfigFileWord = {"fails", "файл", "file"};
inline constexpr PerLanguage<Text> ConfigCannotReadFormat = {
    "nevar nolasīt: %s", "не удаётся прочитать: %s", "cannot be read: %s"};
inline constexpr PerLanguage<Text> ConfigNotPlainFileText = {
    "nav parasts fails", "не обычный файл", "is not a plain file"};
inline constexpr PerLanguage<Text> ConfigTooLargeText = {
    "pārāk liels (vairāk nekā 1 MiB)", "слишком велик (больше 1 МиБ)",
    "is too large (more than 1 MiB)"};
inline constexpr PerLanguage<Text> ConfigNotIniText = {
    "nav INI fails", "не файл INI", "is not an INI file"};
inline constexpr PerLanguage<Text> ConfigUnknownKeyText = {
    "nezināma atslēga", "неизвестный ключ", "unknown key"};
inline constexpr PerLanguage<Text> ConfigNotTextText = {
    "nav viens teksts (saraksts vai cits veids)",
    "не один текст (список или другой тип)",
    "is not one text (a list or another kind)"};
inline constexpr PerLanguage<Text> ConfigNotFlagText = {
    "jābūt true vai false", "должно быть true или false",
    "must be true or false"};
inline constexpr PerLanguage<Text> ConfigNotLanguageText = {
    "jābūt lv, ru vai en", "должно быть lv, ru или en", "must be lv, ru or en"};
// %s the longest length allowed.
inline constexpr PerLanguage<Text> ConfigTooLongFormat = {
    "garāks par %s rakstzīmēm", "длиннее %s символов",
    "is longer than %s characters"};
inline constexpr PerLanguage<Text> ConfigControlCharacterText = {
    "satur vadības rakstzīmi", "содержит управляющий символ",
    "holds a control character"};
inline constexpr PerLanguage<Text> ConfigEmptyText = {"ir tukšs", "пусто",
                                                      "is empty"};
inline constexpr PerLanguage<Text> ConfigNotAbsoluteText = {
    "nav absolūts ceļš", "не абсолютный путь", "is not an absolute path"};
// The log folder; %s the system's reason.
inline constexpr PerLanguage<Text> ConfigFolderCannotBeMadeFormat = {
    "mapi nevar izveidot: %s", "папку не удаётся создать: %s",
    "the folder cannot be made: %s"};
inline constexpr PerLanguage<Text> ConfigFolderNotWritableFormat = {
    "mapē nevar rakstīt: %s", "в папку нельзя писать: %s",
    "the folder cannot be written: %s"};
// A re-read configuration that does not read: the running one is kept; %s
// the problem line.
inline constexpr PerLanguage<Text> ConfigKeptFormat = {
    "Konfigurācija netika pārlasīta, darbojas iepriekšējā: %s",
    "Конфигурация не перечитана, действует прежняя: %s",
    "The configuration was not re-read, the running one is kept: %s"};

}  // namespace i18n
