// Finished games on their way to the online score service. When a game that made the table
// has its initials, a copy of its recording (as far as it is written) goes into the outbox
// folder, one file per game, written beside and renamed into place. A file leaves the outbox
// only once the service has taken it (a new submission, or one it already had); a refusal
// (a 4xx answer other than "too many") is set aside with its reason, never sent again; no
// answer at all, a busy or failing service, waits and is tried again, each wait longer than
// the last, across restarts of the game. The network is reached only through the post
// function given, on the sender's own thread: a frame never waits for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"

namespace arcwing {

// One game waiting in the outbox.
struct OutboxEntry {
    int game = 0;  // which game of the recording, from 1
    std::string initials;
    long score = 0;
    std::string run;          // the recording's file name, for messages
    int attempts = 0;         // tries that met no answer or a busy service
    long long notBefore = 0;  // the next try waits until then (seconds since the epoch)
    std::string lastProblem;  // what the last try met
    std::string refusal;      // set aside: why the service refused it
    std::string recording;    // the recording's text, every line whole
};

// The file an entry is kept in, and back.
std::string outboxEntryText(const OutboxEntry& entry);
// False with what is wrong when the text is not an entry.
bool readOutboxEntry(const std::string& text, OutboxEntry& entry, std::string& problem);

// The entry's name in the outbox: one name per game of a recording, so a game queued twice
// is one entry.
std::string outboxEntryName(const std::string& run, int game);
inline constexpr char kOutboxSuffix[] = ".submission";
inline constexpr char kRefusedSuffix[] = ".refused";

// Writes the entry into the folder (made if needed) atomically; false with the reason.
bool writeOutboxEntry(const std::string& folder, const std::string& name, const OutboxEntry& entry,
                      std::string& error);

// The entries waiting in the folder, by name, oldest name first.
std::vector<std::string> outboxEntries(const std::string& folder);

// The recording's text as far as it is whole lines (a game still writing it may be in the
// middle of one), when the game is claimed in it from its beginning to its end; otherwise
// false with the reason.
bool recordingWithGame(const std::string& text, int game, std::string& whole, std::string& problem);

// Seconds to wait after the nth failed try: half a minute, doubling, at most six hours; a
// service's own Retry-After is honoured when it asks for longer.
long long backoffSeconds(int attempts, const std::string& retryAfter = "");

// The player's key: random letters and digits, made once and kept in the file (mode 0600
// where the system has modes). A damaged key file is set aside and a new key made. Empty
// with the reason when none can be kept.
std::string playerKey(const std::string& path, std::string& problem);
inline constexpr std::size_t kPlayerKeyLength = 32;

using HttpPost = std::function<HttpResponse(const HttpRequest&)>;

// What became of one try at sending an entry.
struct Delivery {
    enum class Outcome { Taken, Refused, Later, Gone } outcome = Outcome::Later;
    long submission = 0;      // the service's number for it (Taken)
    std::string state;        // its state there, as answered ("queued", "verified", ...)
    std::string message;      // for the player: the refusal, or what the try met
    bool tried = false;       // the service was asked
    long long notBefore = 0;  // Later: when the next try may be
};

// Sends the entry named in the folder to the service at address with the player's key, if
// it is due at now (or always, with force). Taken: the service has it, and the file is
// removed. Refused: set aside as name + ".refused" with the reason. Later: the file keeps
// the try and when the next may be. Gone: the entry was not there, or was damaged and set
// aside.
Delivery deliverOutboxEntry(const std::string& folder, const std::string& name,
                            const std::string& address, const std::string& key,
                            const HttpPost& post, long long now, bool force = false);

// A value from the service's JSON answer: the first "name": number or string, unescaped.
std::string jsonField(const std::string& json, const std::string& name);

// A game kept in the table, as the front-end hands it on.
struct KeptGame {
    std::string recordingPath;
    int game = 0;
    std::string initials;
    long score = 0;
};

// The sender: a thread of its own that writes newly kept games into the outbox and sends
// every waiting entry when it is due. Messages for standard error are printed as they come.
class ScoreSender {
  public:
    ScoreSender(std::string address, std::string outbox, std::string keyPath, HttpPost post);
    ~ScoreSender();  // stops (see stop)
    ScoreSender(const ScoreSender&) = delete;
    ScoreSender& operator=(const ScoreSender&) = delete;

    // From the game's thread: returns at once.
    void queue(KeptGame game);
    // Writes every game queued so far into the outbox (on the calling thread, if the sender
    // is busy with the network) and ends the sender. An exchange under way is given a couple
    // of seconds, then left to finish on its own: the player never waits on the network to
    // quit, and what it was sending stays in the outbox unless the service took it.
    void stop();
    // Looks at the outbox again now.
    void wake();
    // Exchanges with the service made so far.
    int tries() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    bool stopped_ = false;
};

}  // namespace arcwing
