// The texts of the plant view: every station from the plant's broker, its
// detail and its alarms. UTF-8, indexed by Language; "%s" places are filled
// in order (i18n/format.h).
#pragma once

#include "i18n/texts.h"

namespace i18n {

inline constexpr PerLanguage<Text> PlantWindowTitle = {
    "Releju iekārtas pārskats", "Обзор релейной установки", "Relay plant view"};

// The columns: station, its status, its line, the watch mark, the last
// change.
inline constexpr PerLanguage<Text> PlantStationColumn = {"Stacija", "Станция",
                                                         "Station"};
inline constexpr PerLanguage<Text> PlantStatusColumn = {"Statuss", "Статус",
                                                        "Status"};
inline constexpr PerLanguage<Text> PlantLineColumn = {"Līnija", "Линия",
                                                      "Line"};
inline constexpr PerLanguage<Text> PlantLastChangeColumn = {
    "Pēdējās izmaiņas", "Последнее изменение", "Last change"};
inline constexpr PerLanguage<Text> PlantWatchColumn = {"Uzraudzīt", "Следить",
                                                       "Watch"};

inline constexpr PerLanguage<Text> PlantOnlineText = {"tiešsaistē", "в сети",
                                                      "online"};
inline constexpr PerLanguage<Text> PlantOfflineText = {"bezsaistē", "не в сети",
                                                       "offline"};
inline constexpr PerLanguage<Text> PlantUnknownText = {"nav zināms",
                                                       "неизвестно", "unknown"};
inline constexpr PerLanguage<Text> PlantLineOkText = {"kārtībā", "в порядке",
                                                      "ok"};
inline constexpr PerLanguage<Text> PlantLineLostText = {"zudusi", "потеряна",
                                                        "lost"};
inline constexpr PerLanguage<Text> PlantLineIdleText = {"dīkstāvē", "простой",
                                                        "idle"};
// A lamp whose station is offline or whose line is not up.
inline constexpr PerLanguage<Text> PlantNoLineText = {"nav līnijas",
                                                      "нет линии", "no line"};

inline constexpr PerLanguage<Text> PlantFilterPlaceholder = {
    "Filtrs: stacija vai ieejas nosaukums", "Фильтр: станция или имя входа",
    "Filter: station or input name"};
// The number of stations shown, then of all stations.
inline constexpr PerLanguage<Text> PlantCountFormat = {
    "Stacijas: %s no %s", "Станций: %s из %s", "Stations: %s of %s"};

// The broker: its host:port, then the reason it gave.
inline constexpr PerLanguage<Text> PlantBrokerConnectingFormat = {
    "Brokeris: savienojas ar %s", "Брокер: подключение к %s",
    "Broker: connecting to %s"};
inline constexpr PerLanguage<Text> PlantBrokerConnectedFormat = {
    "Brokeris: savienots ar %s", "Брокер: подключено к %s",
    "Broker: connected to %s"};
inline constexpr PerLanguage<Text> PlantBrokerAwayFormat = {
    "Brokeris: %s nav sasniedzams (%s); mēģina vēlreiz",
    "Брокер: %s недоступен (%s); повторная попытка",
    "Broker: %s is unreachable (%s); trying again"};
inline constexpr PerLanguage<Text> PlantBrokerRefusedFormat = {
    "Brokeris: %s atteica savienojumu (%s)",
    "Брокер: %s отказал в подключении (%s)",
    "Broker: %s refused the connection (%s)"};
inline constexpr PerLanguage<Text> PlantBrokerOffText = {
    "Brokeris: MQTT iestatījumos nav ieslēgts (enabled=false)",
    "Брокер: в настройках MQTT не включён (enabled=false)",
    "Broker: not enabled in the MQTT settings (enabled=false)"};

// Messages from the broker that were not what their topic promises: how
// many, then the first one's topic and why.
inline constexpr PerLanguage<Text> PlantDroppedFormat = {
    "Nederīgi ziņojumi: %s (pirmais: %s — %s)",
    "Неверных сообщений: %s (первое: %s — %s)",
    "Bad messages: %s (the first: %s — %s)"};
// One per plant::Fault, in its order.
inline constexpr std::array<PerLanguage<Text>, 7> PlantFaultTexts = {{
    {"nezināma tēma", "неизвестная тема", "unknown topic"},
    {"nederīgs stacijas nosaukums", "неверное имя станции", "bad station id"},
    {"pārāk daudz staciju", "слишком много станций", "too many stations"},
    {"pārāk liels", "слишком большое", "too large"},
    {"nederīgs saturs", "неверное содержимое", "bad payload"},
    {"pārāk daudz vienlaikus", "слишком много сразу", "too many at once"},
    {"sasniegts atmiņas ierobežojums", "достигнут предел памяти",
     "memory limit reached"},
}};

// The detail of a station: its id in the title.
inline constexpr PerLanguage<Text> PlantDetailTitleFormat = {
    "%s: stāvokļi un notikumi", "%s: состояния и события",
    "%s: states and events"};
inline constexpr PerLanguage<Text> PlantEventsLabel = {
    "Pēdējie notikumi", "Последние события", "Recent events"};
inline constexpr PerLanguage<Text> PlantNoLineGap = {
    "nav līnijas vai bezsaistē", "нет линии или не в сети",
    "no line or offline"};
inline constexpr PerLanguage<Text> PlantNoStatesYet = {
    "Stāvokļi vēl nav saņemti", "Состояния ещё не получены",
    "No states received yet"};
inline constexpr PerLanguage<Text> PlantWatchInputsLabel = {
    "Uzraudzīt ieejas:", "Следить за входами:", "Watch inputs:"};

// Alarms: the station's id first.
inline constexpr PerLanguage<Text> PlantAlarmOfflineFormat = {
    "%s: bezsaistē", "%s: не в сети", "%s: offline"};
inline constexpr PerLanguage<Text> PlantAlarmLineLostFormat = {
    "%s: līnija zudusi", "%s: линия потеряна", "%s: line lost"};
// The station, then the input's name and its state word.
inline constexpr PerLanguage<Text> PlantAlarmChangeFormat = {
    "%s: %s  %s", "%s: %s  %s", "%s: %s  %s"};
inline constexpr PerLanguage<Text> PlantAcknowledge = {
    "Apstiprināt trauksmi", "Подтвердить тревогу", "Acknowledge alarm"};
inline constexpr PerLanguage<Text> PlantAlarmMark = {"TRAUKSME", "ТРЕВОГА",
                                                     "ALARM"};

}  // namespace i18n
