// Texts of the lamps and the timeline window, in the three languages.
#pragma once

#include "i18n/texts.h"

namespace i18n {

inline constexpr PerLanguage<Text> TimelineButtonCaption = {
    "Laika josla", "Временная шкала", "Timeline"};
inline constexpr PerLanguage<Text> TimelineWindowTitle = {
    "Ieeju stāvokļi laikā", "Состояния входов во времени",
    "Input states over time"};
inline constexpr PerLanguage<Text> TimelineRunTab = {
    "Monitorings", "Мониторинг", "Monitoring"};
inline constexpr PerLanguage<Text> TimelineDumpTab = {
    "Ierīces atmiņa", "Память устройства", "Device memory"};
inline constexpr PerLanguage<Text> TimelineFollow = {
    "Sekot tagadnei", "Следить за текущим временем", "Follow the present"};
inline constexpr PerLanguage<Text> TimelineSave = {
    "Saglabāt attēlu", "Сохранить рисунок", "Save picture"};
// %s: the names of the files written.
inline constexpr PerLanguage<Text> TimelineSavedFormat = {
    "Saglabāts: %s", "Сохранено: %s", "Saved: %s"};
// A lane where no monitoring run was going.
inline constexpr PerLanguage<Text> NoRunText = {
    "nav monitoringa", "нет мониторинга", "no monitoring"};
// A run, or a lamp, before the run's first report.
inline constexpr PerLanguage<Text> NoReportText = {
    "nav ziņojuma", "нет сообщения", "no report yet"};
// A run whose line is lost: no state is known.
inline constexpr PerLanguage<Text> LineLostText = {
    "līnija zudusi", "связь потеряна", "line lost"};
// The device's memory after a cell with the stop mark.
inline constexpr PerLanguage<Text> ControlStoppedText = {
    "kontrole apturēta", "контроль остановлен", "control stopped"};
inline constexpr PerLanguage<Text> NoDumpText = {"Atmiņas izdrukas vēl nav",
                                                 "Дампа памяти ещё не было",
                                                 "No memory dump yet"};
// The last dump's cells: shown, empty, without a date a calendar holds.
inline constexpr PerLanguage<Text> DumpCellCountFormat = {
    "Šūnas: %s, tukšas: %s, bez derīga datuma: %s",
    "Ячеек: %s, пустых: %s, без верной даты: %s",
    "Cells: %s, empty: %s, without a valid date: %s"};
// The legend under the lanes (besides the state words and the texts above).
inline constexpr PerLanguage<Text> LegendMixed = {
    "abi stāvokļi", "оба состояния", "both states"};
inline constexpr PerLanguage<Text> LegendStartMark = {
    "kontroles sākums", "начало контроля", "control start"};
inline constexpr PerLanguage<Text> LegendStopMark = {
    "kontroles beigas", "конец контроля", "control stop"};
// The pointer's line: a group of lanes that holds every input.
inline constexpr PerLanguage<Text> AllInputsText = {"visas ieejas", "все входы",
                                                    "all inputs"};

}  // namespace i18n
