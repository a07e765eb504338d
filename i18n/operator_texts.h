// Texts that tell the operator what happened outside the window's own
// lines: the port-open box's second line, the note of the last save, and
// the desktop notifications; in the three languages.
#pragma once

#include "i18n/texts.h"

namespace i18n {

// --- The port-open box's second line ----------------------------------------

// The port as given to the system, then the reason in our words.
inline constexpr PerLanguage<Text> PortOpenDetailFormat = {
    "Ports %s: %s", "Порт %s: %s", "Port %s: %s"};
// The system's own words follow our reason in brackets.
inline constexpr Text SystemReasonFormat = "%s (%s)";
struct PortOpenReasons {
  Text missing;
  Text busy;
  Text locked;
  Text denied;
  Text other;
};
inline constexpr PerLanguage<PortOpenReasons> PortOpenReason = {{
    {"tāda porta nav", "to lieto cita programma",
     "to ir bloķējusi cita programma", "piekļuve liegta", "neatveras"},
    {"такого порта нет", "занят другой программой",
     "заблокирован другой программой", "доступ запрещён", "не открывается"},
    {"there is no such port", "in use by another program",
     "locked by another program", "access denied", "does not open"},
}};

// --- The note of the last save, under the log view ---------------------------

// %s the file's name, %s the time of the save.
inline constexpr PerLanguage<Text> SavedNoteFormat = {
    "Saglabāts %s plkst. %s", "Сохранено в %s в %s", "Saved to %s at %s"};

// --- Desktop notifications --------------------------------------------------

// A run started at launch waits for a port that did not open.
inline constexpr PerLanguage<Text> NotifyPortNotOpenedFormat = {
    "Portu %s nevar atvērt", "Порт %s не открывается",
    "Port %s could not be opened"};
inline constexpr PerLanguage<Text> NotifyLineLostFormat = {
    "Sakari ar ierīci zuduši: %s", "Связь с устройством потеряна: %s",
    "The line to the device is lost: %s"};
inline constexpr PerLanguage<Text> NotifyLineBackFormat = {
    "Sakari ar ierīci atjaunoti: %s", "Связь с устройством восстановлена: %s",
    "The line to the device is back: %s"};
inline constexpr PerLanguage<Text> NotifySaveFailedText = {
    "Žurnālu neizdevās saglabāt", "Не удалось сохранить журнал",
    "The log could not be saved"};
inline constexpr PerLanguage<Text> NotifyJournalFailedText = {
    "Rezerves kopiju nevar ierakstīt", "Не удаётся записать резервную копию",
    "The backup copy cannot be written"};
inline constexpr PerLanguage<Text> NotifyRecoveredText = {
    "Iepriekšējā darba rindas atjaunotas",
    "Строки предыдущей работы восстановлены",
    "The lines of an earlier run were recovered"};
// An input the operator asked to be told of: its name, its new state word.
inline constexpr PerLanguage<Text> NotifyInputFormat = {"%s: %s", "%s: %s",
                                                        "%s: %s"};
// The lamp's context menu.
inline constexpr PerLanguage<Text> NotifyInputMenuText = {
    "Paziņot par izmaiņām", "Сообщать об изменениях", "Notify of changes"};

}  // namespace i18n
