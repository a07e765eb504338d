// The texts of the plant's recorder (relay-recorder) in the three
// languages: what it says about its configuration, its database and its
// queries. UTF-8, each table indexed by Language; the configuration's own
// words are the station service's (service_texts.h).
#pragma once

#include "i18n/texts.h"

namespace i18n {

// %s the lowest and the highest value allowed.
inline constexpr PerLanguage<Text> RecorderNotWholeNumberFormat = {
    "jābūt veselam skaitlim no %s līdz %s",
    "должно быть целым числом от %s до %s",
    "must be a whole number from %s to %s"};
inline constexpr PerLanguage<Text> RecorderNotSecondsFormat = {
    "jābūt sekunžu skaitam no %s līdz %s",
    "должно быть числом секунд от %s до %s",
    "must be a number of seconds from %s to %s"};
// The database: %s the file, what was found, the name it is kept under.
inline constexpr PerLanguage<Text> RecorderDamagedFormat = {
    "Datubāze %s ir bojāta (%s): tā saglabāta kā %s, sākta jauna, un visām "
    "stacijām lūgts atkārtot to, kas tām vēl ir.",
    "База данных %s повреждена (%s): она сохранена как %s, начата новая, и "
    "все станции попрошены повторить то, что у них ещё есть.",
    "The database %s is damaged (%s): it is kept as %s, a new one is "
    "started, and every station is asked to replay what it still holds."};
// %s the database's reason.
inline constexpr PerLanguage<Text> RecorderStoreFailingFormat = {
    "Datubāzē nevar ierakstīt (%s): notikumi gaida un tiks ierakstīti, "
    "tiklīdz varēs.",
    "В базу данных не удаётся записать (%s): события ждут и будут записаны, "
    "как только это станет возможно.",
    "The database cannot be written (%s): the events wait and are written "
    "as soon as it can be."};
inline constexpr PerLanguage<Text> RecorderStoreBackText = {
    "Datubāzē atkal var ierakstīt.", "В базу данных снова удаётся записать.",
    "The database is written again."};
// %s the broker, the reason.
inline constexpr PerLanguage<Text> RecorderBrokerLostFormat = {
    "Savienojums ar brokeri %s pārtrūka: %s",
    "Связь с брокером %s потеряна: %s", "The broker %s was lost: %s"};
inline constexpr PerLanguage<Text> RecorderBrokerConnectedFormat = {
    "Savienots ar brokeri %s.", "Соединено с брокером %s.",
    "Connected to the broker %s."};
// The queries' command line; %s the option and its value.
inline constexpr PerLanguage<Text> RecorderNotTimeFormat = {
    "%s: %s nav laiks (ISO 8601, piemēram 2026-12-31T02:14)",
    "%s: %s — не время (ISO 8601, например 2026-12-31T02:14)",
    "%s: %s is not a time (ISO 8601, for example 2026-12-31T02:14)"};
inline constexpr PerLanguage<Text> RecorderNotFormatFormat = {
    "%s: %s nav text, csv vai json", "%s: %s — не text, csv или json",
    "%s: %s is not text, csv or json"};
inline constexpr PerLanguage<Text> RecorderNoGapsText = {
    "Nav atvērtu robu.", "Открытых пропусков нет.", "No gaps are open."};
inline constexpr PerLanguage<Text> RecorderFirstOutWord = {"pirmais", "первый",
                                                           "first-out"};

// The HTTP side's configuration.
inline constexpr PerLanguage<Text> RecorderNotListenText = {
    "jābūt ADRESE:PORTS, piemēram 127.0.0.1:8086 vai [::1]:8086",
    "должно быть АДРЕС:ПОРТ, например 127.0.0.1:8086 или [::1]:8086",
    "must be ADDRESS:PORT, such as 127.0.0.1:8086 or [::1]:8086"};
inline constexpr PerLanguage<Text> RecorderTlsPairText = {
    "tlsCertificate un tlsKey norāda abus kopā",
    "tlsCertificate и tlsKey задаются вместе",
    "tlsCertificate and tlsKey go together"};
// %s the file, what is wrong with it.
inline constexpr PerLanguage<Text> RecorderWebFailedFormat = {
    "Lapu nevar sākt: %s", "Страницу нельзя запустить: %s",
    "The page cannot start: %s"};
// %s the page's address.
inline constexpr PerLanguage<Text> RecorderWebStartedFormat = {
    "Lapa: %s", "Страница: %s", "The page: %s"};

}  // namespace i18n
