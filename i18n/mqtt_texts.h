// The texts about the plant's MQTT broker: what is wrong with the [mqtt]
// settings, and the broker's state as the window shows it. UTF-8, indexed by
// Language; "%s" places are filled in order (i18n/format.h).
#pragma once

#include "i18n/texts.h"

namespace i18n {

// Where the problem text names a key, the first "%s" is the key's name.
inline constexpr PerLanguage<Text> MqttBadFlagFormat = {
    "MQTT iestatījums %s nav true vai false: \"%s\".",
    "Параметр MQTT %s не равен true или false: \"%s\".",
    "The MQTT setting %s is neither true nor false: \"%s\".",
};
inline constexpr PerLanguage<Text> MqttBadPortFormat = {
    "MQTT iestatījums port nav porta numurs (1 līdz 65535): \"%s\".",
    "Параметр MQTT port не является номером порта (от 1 до 65535): \"%s\".",
    "The MQTT setting port is not a port number (1 to 65535): \"%s\".",
};
// The texts of the events that write no line of the log. A save: the
// number of its lines, then its file.
inline constexpr PerLanguage<Text> MqttSavedEventFormat = {
    "Saglabātas rindas: %s, fails %s", "Сохранено строк: %s, файл %s",
    "Saved %s lines to %s"};
inline constexpr PerLanguage<Text> MqttRunStoppedText = {
    "Uzraudzība apturēta", "Наблюдение остановлено", "Monitoring stopped"};
inline constexpr PerLanguage<Text> MqttBadDeviceClassFormat = {
    "MQTT iestatījums %s nav Home Assistant ierīces klase (a-z un _): \"%s\".",
    "Параметр MQTT %s не является классом устройства Home Assistant (a-z и "
    "_): \"%s\".",
    "The MQTT setting %s is not a Home Assistant device class (a-z and _): "
    "\"%s\".",
};
inline constexpr PerLanguage<Text> MqttBadCountFormat = {
    "MQTT iestatījums %s nav vesels skaitlis no 1 līdz 100000: \"%s\".",
    "Параметр MQTT %s не является целым числом от 1 до 100000: \"%s\".",
    "The MQTT setting %s is not a whole number from 1 to 100000: \"%s\".",
};
inline constexpr PerLanguage<Text> MqttEmptyHostText = {
    "MQTT iestatījumā host nav norādīts brokera dators.",
    "В параметре MQTT host не указан компьютер брокера.",
    "The MQTT setting host names no broker computer.",
};
// The key (station or prefix), then its value with its bad characters shown.
inline constexpr PerLanguage<Text> MqttBadTopicPartFormat = {
    "MQTT iestatījums %s (\"%s\") nedrīkst būt tukšs un nedrīkst saturēt "
    "+, #, / vai nulles rakstzīmi.",
    "Параметр MQTT %s (\"%s\") не может быть пустым и не может содержать "
    "+, #, / или нулевой символ.",
    "The MQTT setting %s (\"%s\") may not be empty and may not hold +, #, / "
    "or a NUL character.",
};
inline constexpr PerLanguage<Text> MqttCertWithoutKeyText = {
    "MQTT iestatījumiem certFile un keyFile jābūt norādītiem abiem vai "
    "nevienam.",
    "Параметры MQTT certFile и keyFile задаются оба или ни одного.",
    "The MQTT settings certFile and keyFile go together: give both or "
    "neither.",
};
inline constexpr PerLanguage<Text> MqttCertWithoutCaText = {
    "MQTT klienta sertifikātam (certFile) vajadzīgs arī caFile.",
    "Для сертификата клиента MQTT (certFile) нужен также caFile.",
    "An MQTT client certificate (certFile) needs a caFile too.",
};
inline constexpr PerLanguage<Text> MqttPasswordWithoutUserText = {
    "MQTT iestatījumam passwordFile vajadzīgs arī user.",
    "Для параметра MQTT passwordFile нужен также user.",
    "The MQTT setting passwordFile needs a user too.",
};
// The file's name.
inline constexpr PerLanguage<Text> MqttPasswordFileOpenFormat = {
    "MQTT paroles failu %s nevar nolasīt.",
    "Не удаётся прочитать файл пароля MQTT %s.",
    "The MQTT password file %s cannot be read.",
};
inline constexpr PerLanguage<Text> MqttPasswordFileExposedFormat = {
    "MQTT paroles failu %s var lasīt citi lietotāji; tas netiek izmantots "
    "(chmod o-rwx %s).",
    "Файл пароля MQTT %s доступен для чтения другим пользователям; он не "
    "используется (chmod o-rwx %s).",
    "The MQTT password file %s can be read by other users; it is not used "
    "(chmod o-rwx %s).",
};
// The key (caFile, certFile or keyFile), then the file's name.
// This build's libmosquitto has no TLS (the Windows build: no OpenSSL for
// its compiler), so a TLS setting is refused rather than ignored.
inline constexpr PerLanguage<Text> MqttTlsNotBuiltFormat = {
    "Šī programmas versija ir būvēta bez TLS: MQTT iestatījumu %s nevar "
    "izmantot, un bez TLS tā nepieslēdzas.",
    "Эта сборка программы собрана без TLS: параметр MQTT %s не может быть "
    "использован, и без TLS она не подключается.",
    "This build of the program has no TLS: the MQTT setting %s cannot be "
    "used, and it does not connect without TLS.",
};
inline constexpr PerLanguage<Text> MqttTlsFileFormat = {
    "MQTT iestatījuma %s failu %s nevar nolasīt.",
    "Не удаётся прочитать файл %s параметра MQTT %s.",
    "The file of the MQTT setting %s, %s, cannot be read.",
};

// The broker's state beside the window's controls; the first "%s" is the
// broker's host:port.
inline constexpr PerLanguage<Text> MqttStateOffText = {
    "MQTT: izslēgts",
    "MQTT: выключено",
    "MQTT: off",
};
inline constexpr PerLanguage<Text> MqttStateConnectingFormat = {
    "MQTT: savienojas ar %s",
    "MQTT: подключение к %s",
    "MQTT: connecting to %s",
};
inline constexpr PerLanguage<Text> MqttStateConnectedFormat = {
    "MQTT: savienots ar %s",
    "MQTT: подключено к %s",
    "MQTT: connected to %s",
};
// Then the reason the broker or the library gave.
inline constexpr PerLanguage<Text> MqttStateAwayFormat = {
    "MQTT: %s nav sasniedzams (%s); notikumi gaida rindā",
    "MQTT: %s недоступен (%s); события ждут в очереди",
    "MQTT: %s is unreachable (%s); events wait in the queue",
};
// When the broker went out of reach (a date and time).
inline constexpr PerLanguage<Text> MqttAwaySinceFormat = {
    "nav sasniedzams kopš %s", "недоступен с %s", "away since %s"};
inline constexpr PerLanguage<Text> MqttStateRefusedFormat = {
    "MQTT: iestatījumi nav derīgi: %s",
    "MQTT: настройки неверны: %s",
    "MQTT: the settings are not valid: %s",
};
// The number of events that did not fit into the queue.
inline constexpr PerLanguage<Text> MqttOverflowFormat = {
    "MQTT: rinda ir pilna; %s notikumi netika nosūtīti brokerim.",
    "MQTT: очередь переполнена; не отправлено брокеру событий: %s.",
    "MQTT: the queue is full; %s events were not sent to the broker.",
};

// Beside the state while events are being left out: how many so far.
inline constexpr PerLanguage<Text> MqttLeftOutFormat = {
    "rinda ir pilna, %s notikumi izlaisti",
    "очередь переполнена, пропущено событий: %s",
    "the queue is full, %s events left out",
};

// Beside the state: values of the station's own retained topics that
// someone else changed, and it published again, since the start.
inline constexpr PerLanguage<Text> MqttCorrectedFormat = {
    "%s svešas vērtības stacijas tēmās izlabotas",
    "исправлено чужих значений в темах станции: %s",
    "%s foreign values on the station's topics corrected",
};
// Beside the state: another station publishes under this station's id.
inline constexpr PerLanguage<Text> MqttDuplicateIdText = {
    "dubults stacijas nosaukums: cita stacija publicē ar šo pašu nosaukumu; "
    "labošana apturēta līdz restartam",
    "повторяющееся имя станции: другая станция публикует под тем же именем; "
    "исправления остановлены до перезапуска",
    "duplicate station id: another station publishes under this id; "
    "corrections stopped until restarted",
};

}  // namespace i18n
