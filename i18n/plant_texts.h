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

// --- The alarm list -------------------------------------------------------

// Its columns.
inline constexpr PerLanguage<Text> PlantAlarmPriorityColumn = {
    "Prioritāte", "Приоритет", "Priority"};
inline constexpr PerLanguage<Text> PlantAlarmSinceColumn = {"Kopš", "С",
                                                            "Since"};
inline constexpr PerLanguage<Text> PlantAlarmConditionColumn = {
    "Stāvoklis", "Условие", "Condition"};
inline constexpr PerLanguage<Text> PlantAlarmStateColumn = {"Trauksme",
                                                            "Тревога", "Alarm"};
inline constexpr PerLanguage<Text> PlantAlarmWhoColumn = {
    "Apstiprināja", "Подтвердил", "Acknowledged by"};

// One per plant::AlarmPriority, in its order.
inline constexpr std::array<PerLanguage<Text>, 3> PlantPriorityTexts = {{
    {"augsta", "высокий", "high"},
    {"vidēja", "средний", "medium"},
    {"zema", "низкий", "low"},
}};

// The conditions; an input's: its number, then its name as published.
inline constexpr PerLanguage<Text> PlantConditionOffline = {
    "bezsaistē", "не в сети", "offline"};
inline constexpr PerLanguage<Text> PlantConditionLineLost = {
    "līnija zudusi", "линия потеряна", "line lost"};
inline constexpr PerLanguage<Text> PlantConditionNoReport = {
    "nav ziņojumu", "нет сообщений", "no report"};
inline constexpr PerLanguage<Text> PlantConditionInputFormat = {
    "ieeja %s (%s)", "вход %s (%s)", "input %s (%s)"};

// One per plant::AlarmState, in its order, then shelved (until a time) and
// out of service.
inline constexpr std::array<PerLanguage<Text>, 4> PlantAlarmStateTexts = {{
    {"normāls", "норма", "normal"},
    {"aktīva, nav apstiprināta", "активна, не подтверждена",
     "active, not acknowledged"},
    {"aktīva, apstiprināta", "активна, подтверждена", "active, acknowledged"},
    {"beigusies, nav apstiprināta", "прошла, не подтверждена",
     "returned, not acknowledged"},
}};
inline constexpr PerLanguage<Text> PlantShelvedUntilFormat = {
    "atlikta līdz %s", "отложена до %s", "shelved until %s"};
inline constexpr PerLanguage<Text> PlantOutOfServiceText = {
    "izslēgta no uzraudzības", "выведена из работы", "out of service"};
// A condition that held before the view started, since a time unknown.
inline constexpr PerLanguage<Text> PlantSinceUnknown = {
    "pirms skata sākuma", "до запуска обзора", "before the view started"};

// The buttons beside the list.
inline constexpr PerLanguage<Text> PlantShelve = {"Atlikt…", "Отложить…",
                                                  "Shelve…"};
inline constexpr PerLanguage<Text> PlantOutOfService = {
    "Izslēgt no uzraudzības…", "Вывести из работы…", "Out of service…"};
inline constexpr PerLanguage<Text> PlantRestore = {"Atjaunot…", "Вернуть…",
                                                   "Back in service…"};

// The question before a decision: its title per decision (acknowledge,
// shelve, out of service, back), the fields, the buttons.
inline constexpr std::array<PerLanguage<Text>, 4> PlantDecisionTitles = {{
    {"Apstiprināt trauksmi", "Подтвердить тревогу", "Acknowledge the alarm"},
    {"Atlikt trauksmi", "Отложить тревогу", "Shelve the alarm"},
    {"Izslēgt trauksmi no uzraudzības", "Вывести тревогу из работы",
     "Take the alarm out of service"},
    {"Atjaunot trauksmi", "Вернуть тревогу", "Put the alarm back in service"},
}};
inline constexpr PerLanguage<Text> PlantDecisionWho = {
    "Jūsu vārds:", "Ваше имя:", "Your name:"};
inline constexpr PerLanguage<Text> PlantDecisionNote = {
    "Piezīme (nav obligāta):", "Заметка (необязательно):", "Note (optional):"};
inline constexpr PerLanguage<Text> PlantDecisionMinutes = {
    "Atlikt uz (minūtes):", "Отложить на (минут):", "Shelve for (minutes):"};
inline constexpr PerLanguage<Text> PlantDecisionOk = {"Labi", "ОК", "OK"};
inline constexpr PerLanguage<Text> PlantDecisionCancel = {"Atcelt", "Отмена",
                                                          "Cancel"};
// A decision the broker did not get: kept in this view only.
inline constexpr PerLanguage<Text> PlantDecisionNotSent = {
    "Lēmums nav nosūtīts brokerim: tas redzams tikai šajā skatā",
    "Решение не отправлено брокеру: оно видно только в этом окне",
    "The decision was not sent to the broker: only this view shows it"};

// A notification of an alarm: the station and the condition; its body the
// priority and since when; once acknowledged, by whom.
inline constexpr PerLanguage<Text> PlantAlarmSummaryFormat = {
    "%s: %s", "%s: %s", "%s: %s"};
inline constexpr PerLanguage<Text> PlantAlarmBodyFormat = {
    "Prioritāte: %s; kopš %s", "Приоритет: %s; с %s", "Priority: %s; since %s"};
inline constexpr PerLanguage<Text> PlantAlarmAcknowledgedFormat = {
    "Apstiprināja %s", "Подтвердил(а) %s", "Acknowledged by %s"};
inline constexpr PerLanguage<Text> PlantAlarmReturnedText = {
    "Stāvoklis beidzies; trauksme nav apstiprināta",
    "Условие прошло; тревога не подтверждена",
    "The condition is over; the alarm is not acknowledged"};

// The detail: the station's alarms since the view started.
inline constexpr PerLanguage<Text> PlantAlarmHistoryLabel = {
    "Trauksmes kopš skata sākuma", "Тревоги с запуска обзора",
    "Alarms since the view started"};

// The detail: when an input of the station is in alarm; "never", or the
// log's state words.
inline constexpr PerLanguage<Text> PlantAbnormalLabel = {
    "Trauksme, kad ieeja ir:", "Тревога, когда вход:",
    "Alarm when the input is:"};
inline constexpr PerLanguage<Text> PlantAbnormalNever = {"nekad", "никогда",
                                                         "never"};

// The language of the plant view.
inline constexpr PerLanguage<Text> PlantLanguageLabel = {
    "Valoda:", "Язык:", "Language:"};

// No broker in the settings: where to set one. The settings file's path
// first.
inline constexpr PerLanguage<Text> PlantNoBrokerFormat = {
    "Brokeris nav iestatīts. Ierakstiet to iestatījumu failā %s, grupā "
    "[mqtt]: host=<brokera adrese>, pēc vajadzības port=1883 un "
    "prefix=relay-monitor (sk. README sadaļu \"The plant view\" un \"Many "
    "stations: the broker\"), un atveriet skatu vēlreiz.",
    "Брокер не задан. Впишите его в файл настроек %s, в группу [mqtt]: "
    "host=<адрес брокера>, при необходимости port=1883 и "
    "prefix=relay-monitor (см. в README разделы \"The plant view\" и \"Many "
    "stations: the broker\"), и откройте обзор снова.",
    "No broker is set. Put it in the settings file %s, in the group [mqtt]: "
    "host=<the broker's address>, and where needed port=1883 and "
    "prefix=relay-monitor (see the README's sections \"The plant view\" and "
    "\"Many stations: the broker\"), then open the view again."};

}  // namespace i18n
