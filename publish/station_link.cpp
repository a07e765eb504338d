/*
 * Turns the station's signals into events for the feed and sends new log lines ahead of the events
 * they belong to. The slots share seen_, the position in the log up to which lines have gone out.
 * The end of a run is not told at once but held, and let out by a later event, a zero timer, Flush
 * or the destructor, so that saves made while stopping are told before it. The station must
 * outlive the link, since even the destructor may read its log.
 */
#include "publish/station_link.h"

#include <QTimer>

#include "station/station.h"

namespace {

mqtt::States StatesOf(const decoder::InputStates& states) {
  mqtt::States out{};
  for (int i = 0; i < i18n::kInputCount; ++i) out[i] = states[i];
  return out;
}

}  // namespace

StationLink::StationLink(station::Station& station, mqtt::StationSink& sink,
                         QObject* parent)
    : QObject(parent), station_(station), feed_(sink) {
  using station::RunState;
  using station::Station;
  // Lines already in the log when the link is made are not sent; the feed begins with the next one
  // appended.
  seen_ = station_.Log().Count();
  feed_.NamesAre(Names());
  // Every signal first takes the lines written before it: they belong to
  // the event it tells.
  connect(&station_, &Station::linesAppended, this, [this] { TakeLines(); });
  connect(&station_, &Station::viewsCleared, this, [this] { seen_ = 0; });
  connect(&station_, &Station::runStateChanged, this,
          [this](RunState from, RunState to) {
            // A closing's saves come between closing and closed.
            if (to != RunState::kClosing) ReleaseStop();
            TakeLines();
            feed_.NamesAre(Names());
            const auto going = [](RunState s) {
              return s == RunState::kRunning || s == RunState::kWaiting;
            };
            // Only a crossing between idle and going is an event. Waiting to running stays within
            // one run, so none of the branches applies.
            if (!going(from) && to == RunState::kRunning)
              feed_.RunStarted(Language());
            else if (!going(from) && to == RunState::kWaiting)
              feed_.WaitingForLine({}, Language());
            else if (going(from) && !going(to))
              HoldStop();
          });
  connect(&station_, &Station::statusReported, this,
          [this](std::uint8_t kind, const decoder::InputStates& states) {
            ReleaseStop();
            TakeLines();
            feed_.StatusReport(kind, StatesOf(states), Names(), Language());
          });
  connect(&station_, &Station::dumpBegun, this, [this] {
    ReleaseStop();
    TakeLines();
    feed_.DumpBegun();
  });
  // A cell neither takes lines nor releases a stop; dumpBegun has done both before the first cell.
  connect(&station_, &Station::dumpCell, this,
          [this](const decoder::DumpCellBytes& c,
                 const decoder::InputStates& states) {
            feed_.DumpCellWritten({c.year, c.month, c.day, c.hour, c.minute,
                                   c.second, StatesOf(states)});
          });
  connect(&station_, &Station::dumpComplete, this, [this] {
    TakeLines();
    feed_.DumpComplete(Language());
  });
  connect(&station_, &Station::lineLost, this, [this](const QString& reason) {
    ReleaseStop();
    TakeLines();
    feed_.LineLost(reason.toStdString(), Language());
  });
  connect(&station_, &Station::lineBack, this, [this] {
    ReleaseStop();
    TakeLines();
    feed_.LineBack(Language());
  });
  // A held stop is deliberately not released here: it has to follow this save. Running to closing
  // holds it, the saves pass, and closing to closed lets it out.
  connect(&station_, &Station::saved, this,
          [this](station::SaveReason, const QString& file) {
            TakeLines();
            feed_.Saved(file.toStdString(), station_.LastSaveLines(),
                        Language());
          });
}

StationLink::~StationLink() { ReleaseStop(); }

void StationLink::HoldStop() {
  if (stopHeld_) return;
  stopHeld_ = true;
  // Kept from the moment of the stop, because the station's language may change before the
  // release.
  stopLanguage_ = Language();
  // A stop whose save wrote nothing, or failed, ends here: once the
  // station's handler has returned.
  QTimer::singleShot(0, this, [this] { ReleaseStop(); });
}

void StationLink::ReleaseStop() {
  if (!stopHeld_) return;
  stopHeld_ = false;
  TakeLines();
  feed_.RunStopped(stopLanguage_);
}

void StationLink::Recovered(const std::string& file, const std::string& text) {
  ReleaseStop();
  TakeLines();
  feed_.Recovered(file, text, Language());
}

i18n::Language StationLink::Language() const { return station_.Language(); }

const mqtt::Names& StationLink::Names() {
  // Converted again only when a name was edited.
  const auto& current = station_.Settings().relayNames;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    if (current[i] == namesOf_[i]) continue;
    namesOf_[i] = current[i];
    names_[i] = current[i].toStdString();
  }
  return names_;
}

void StationLink::TakeLines() {
  const logstore::LogLines& log = station_.Log();
  // With seen_ at 40 and a log now holding 3 lines, counting restarts at 0 and all 3 are sent.
  if (log.Count() < seen_) seen_ = 0;  // emptied by a save
  for (; seen_ < log.Count(); ++seen_) feed_.Line(log.Line(seen_));
}
