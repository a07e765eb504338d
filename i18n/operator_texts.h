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

// --- What a save does, on the Save button and on CheckBox1 -----------------

// %s the log folder, %s CheckBox1's caption in the same language.
inline constexpr PerLanguage<Text> SaveButtonTipFormat = {
    "Ieraksta žurnāla rindas jaunā failā ar datumu un laiku nosaukumā, mapē "
    "%s. Ja atzīmēts „%s”, pēc tam notīra žurnāla un izsekošanas skatu.",
    "Записывает строки журнала в новый файл, названный датой и временем, в "
    "папке %s. Если отмечено «%s», затем очищает журнал и окно трассировки.",
    "Writes the log view's lines to a new file named by the date and time, "
    "in %s. With \"%s\" ticked it then empties the log view and the trace "
    "view.",
};
inline constexpr PerLanguage<Text> EmptyAfterSaveTip = {
    "Ja atzīmēts, katra saglabāšana ar pogu vai automātiskās saglabāšanas "
    "taimeri ieraksta žurnālu jaunā failā ar datumu un laiku nosaukumā un "
    "pēc tam notīra žurnāla un izsekošanas skatu. Taimeris saglabā arī tad, "
    "ja nav atzīmēts; Stop COM saglabā, bet skatus nekad nenotīra.",
    "Если отмечено, каждое сохранение кнопкой или таймером автосохранения "
    "записывает журнал в новый файл, названный датой и временем, и затем "
    "очищает журнал и окно трассировки. Таймер сохраняет и без отметки; "
    "Stop COM сохраняет, но никогда не очищает окна.",
    "When ticked, each save by the Save button or by the auto-save timer "
    "writes the log to a new file named by the date and time, then empties "
    "the log view and the trace view. The timer saves whether this is ticked "
    "or not; Stop COM saves and never empties the views.",
};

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
