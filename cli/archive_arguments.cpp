// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_arguments.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "model/telemetry_store.h"
#include "model/timestamp_text.h"

namespace corvane {
namespace {

// The order of these values fixes each option's bit in Bit(). --archive, --help and --version are
// not among them: they are taken before any check against the verb.
enum class Option { Json, From, To, Station, Channel, Pass, By, Definition, CallSign };

// What is wrong with an option's value; nothing when it was taken.
using Problem = std::optional<std::string>;

// into is overwritten even on failure. A failure stops the parse, so that empty value is never
// used. "--from 2008-03-28" fills Range.FromMs.
Problem TakeUtc(std::string_view option, std::string_view value, std::optional<std::int64_t>& into)
{
    into = IsoUtcInstantMs(value);
    if (into) {
        return std::nullopt;
    }
    return std::string(option) +
           " needs a UTC time such as 2008-03-28, 2008-03-28T12:00 or 2008-03-28T12:00:00Z, "
           "not " +
           std::string(value);
}

constexpr std::string_view kEdacChannel = "edac";

Problem TakeChannel(std::string_view value, ArchiveArguments& into)
{
    // Only the lowercase word edac is taken here, and it maps to kEdacLimitIndex.
    if (value == kEdacChannel) {
        into.Channel = kEdacLimitIndex;
        return std::nullopt;
    }
    // Only a single digit below '0' + kChannelCount is taken: "3" gives 3, while "03", "-1" or
    // "12" fall through to the problem.
    if (value.size() == 1 && value[0] >= '0' && value[0] < '0' + kChannelCount) {
        into.Channel = value[0] - '0';
        return std::nullopt;
    }
    return "--channel needs 0 to 6 or edac, not " + std::string(value);
}

Problem TakePass(std::string_view value, ArchiveArguments& into)
{
    std::int64_t pass = 0;
    // from_chars takes no '+' sign and no spaces. The end check rejects trailing text such as
    // "12x", an out-of-range number sets error, and zero or negative numbers are refused.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), pass);
    if (error != std::errc() || end != value.data() + value.size() || pass <= 0) {
        return "--pass needs a pass number, not " + std::string(value);
    }
    into.Pass = pass;
    return std::nullopt;
}

// The names --by accepts, tried in order by TakeBucket. The match is exact, so "Day" is refused.
constexpr std::array<std::pair<std::string_view, TrendBucket>, 3> kBuckets{{
    {"pass", TrendBucket::Pass},
    {"day", TrendBucket::Day},
    {"week", TrendBucket::Week},
}};

Problem TakeBucket(std::string_view value, ArchiveArguments& into)
{
    for (const auto& [name, bucket] : kBuckets) {
        if (value == name) {
            into.By = bucket;
            return std::nullopt;
        }
    }
    return "--by needs pass, day or week, not " + std::string(value);
}

// One accepted option. Take stores the value into the arguments or returns words for what is
// wrong. When TakesValue is false, Take is called with an empty value.
struct OptionSpec {
    Option Id;
    std::string_view Name;
    bool TakesValue;
    Problem (*Take)(std::string_view value, ArchiveArguments& into);
};

// Searched by name, one entry after another. Each Id must be distinct, since its bit records the
// option both in given_ and in a verb's Options mask.
constexpr std::array<OptionSpec, 9> kOptions{{
    {Option::Json, "--json", false,
     [](std::string_view, ArchiveArguments& into) -> Problem {
         into.Json = true;
         return std::nullopt;
     }},
    {Option::From, "--from", true,
     [](std::string_view value, ArchiveArguments& into) {
         return TakeUtc("--from", value, into.Range.FromMs);
     }},
    {Option::To, "--to", true,
     [](std::string_view value, ArchiveArguments& into) {
         return TakeUtc("--to", value, into.Range.ToMs);
     }},
    {Option::Station, "--station", true,
     [](std::string_view value, ArchiveArguments& into) -> Problem {
         into.Station = std::string(value);
         return std::nullopt;
     }},
    {Option::Channel, "--channel", true, TakeChannel},
    {Option::Pass, "--pass", true, TakePass},
    {Option::By, "--by", true, TakeBucket},
    {Option::Definition, "--definition", true,
     [](std::string_view value, ArchiveArguments& into) -> Problem {
         into.DefinitionPath = std::string(value);
         return std::nullopt;
     }},
    {Option::CallSign, "--call-sign", true,
     [](std::string_view value, ArchiveArguments& into) -> Problem {
         into.CallSign = std::string(value);
         return std::nullopt;
     }},
}};

// Json is bit 1, From bit 2, To bit 4, and so on in enum order.
constexpr unsigned Bit(Option option) { return 1U << static_cast<unsigned>(option); }

constexpr unsigned kRangeOptions = Bit(Option::From) | Bit(Option::To);
constexpr unsigned kQueryOptions = Bit(Option::Json) | kRangeOptions;

// Options is the mask of options the verb allows. Required names one that must be given, which
// Finish checks. TakesLogs lets words after the verb be kept as logs.
struct VerbSpec {
    ArchiveVerb Verb;
    std::string_view Name;
    unsigned Options;
    std::optional<Option> Required;
    bool TakesLogs;
};

// samples and trend must have --channel and remove must have --pass. check allows no option at
// all, and only import takes logs.
constexpr std::array<VerbSpec, 7> kVerbs{{
    {ArchiveVerb::Import, "import", Bit(Option::Definition) | Bit(Option::CallSign), std::nullopt,
     true},
    {ArchiveVerb::Passes, "passes", kQueryOptions | Bit(Option::Station), std::nullopt, false},
    {ArchiveVerb::Samples, "samples", kQueryOptions | Bit(Option::Channel) | Bit(Option::Pass),
     Option::Channel, false},
    {ArchiveVerb::Trend, "trend", kQueryOptions | Bit(Option::Channel) | Bit(Option::By),
     Option::Channel, false},
    {ArchiveVerb::Events, "events", kQueryOptions, std::nullopt, false},
    {ArchiveVerb::Remove, "remove", Bit(Option::Pass), Option::Pass, false},
    {ArchiveVerb::Check, "check", 0, std::nullopt, false},
}};

const VerbSpec* FindVerb(std::string_view name)
{
    for (const VerbSpec& verb : kVerbs) {
        if (verb.Name == name) {
            return &verb;
        }
    }
    return nullptr;
}

const OptionSpec* FindOption(std::string_view name)
{
    for (const OptionSpec& option : kOptions) {
        if (option.Name == name) {
            return &option;
        }
    }
    return nullptr;
}

// "import, passes, ... and check".
std::string VerbNames()
{
    std::string names;
    for (std::size_t i = 0; i < kVerbs.size(); ++i) {
        // The first name gets no separator, the last gets " and " and the rest get ", ", so the
        // result is "import, passes, samples, trend, events, remove and check".
        names += i == 0 ? "" : i + 1 == kVerbs.size() ? " and " : ", ";
        names += kVerbs[i].Name;
    }
    return names;
}

std::string_view NameOf(Option id)
{
    for (const OptionSpec& option : kOptions) {
        if (option.Id == id) {
            return option.Name;
        }
    }
    // Every Required in kVerbs names an option in kOptions, so Finish never gets this empty name.
    return {};
}

constexpr std::string_view kArchiveOption = "--archive";

// A lone "-" counts as a word, not an option.
bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

class Parser {
public:
    // The arguments are held by reference, so they must outlive the parser. The environment's
    // archive is set first so that a later --archive replaces it; given twice, the last one wins.
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments)
    {
        parsed_.Archive = ArchiveLocationFromEnvironment();
    }

    ArchiveArguments Run()
    {
        // The first error, --help or --version ends the loop, and later arguments are never looked
        // at.
        while (next_ < arguments_.size() && !Stopped()) {
            Take(arguments_[next_++]);
        }
        // Finish is skipped once stopped, so "samples --help" shows help rather than failing with
        // "samples needs --channel".
        if (!Stopped()) {
            Finish();
        }
        return std::move(parsed_);
    }

private:
    bool Stopped() const { return parsed_.Error || parsed_.Help || parsed_.Version; }

    void Fail(std::string words) { parsed_.Error = std::move(words); }

    void Take(std::string_view argument)
    {
        // After "--", even "--help" is taken as a word.
        if (optionsEnded_ || !IsOption(argument)) {
            TakeWord(argument);
        } else if (argument == "--") {
            optionsEnded_ = true;
        } else if (argument == "--help" || argument == "-h") {
            // Before the verb, Verb stays empty and the command's usage is shown. After it,
            // "passes --help" shows that verb's own usage.
            parsed_.Help = true;
        } else if (argument == "--version") {
            parsed_.Version = true;
        } else {
            TakeOption(argument);
        }
    }

    // The verb, then the logs of a verb that takes them.
    void TakeWord(std::string_view word)
    {
        // The first word is always the verb, and any later words are logs.
        if (verb_ == nullptr) {
            verb_ = FindVerb(word);
            if (verb_ == nullptr) {
                Fail("unknown verb " + std::string(word) + "; the verbs are " + VerbNames());
            } else {
                parsed_.Verb = verb_->Verb;
            }
        } else if (verb_->TakesLogs) {
            parsed_.Logs.emplace_back(word);
        } else {
            // "check x" fails with "check takes no argument x".
            Fail(std::string(verb_->Name) + " takes no argument " + std::string(word));
        }
    }

    // "--name=value" or "--name" (its value, when it takes one, next).
    void TakeOption(std::string_view argument)
    {
        // Only the first "=" splits, so "--station=A=B" gives the name --station and the value
        // A=B. "--from=" gives an empty value for the option's Take to judge.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> attached;
        if (equals != std::string_view::npos) {
            attached = argument.substr(equals + 1);
        }
        // --archive is handled before the verb tests, so it is accepted anywhere and with every
        // verb.
        if (name == kArchiveOption) {
            TakeArchive(attached);
            return;
        }
        const OptionSpec* option = FindOption(name);
        if (option == nullptr) {
            Fail("unknown option " + std::string(name));
        } else if (verb_ == nullptr) {
            Fail(std::string(name) + " goes after the verb");
        } else if ((verb_->Options & Bit(option->Id)) == 0) {
            Fail(std::string(verb_->Name) + " takes no option " + std::string(name));
        } else if (!option->TakesValue && attached) {
            Fail(std::string(name) + " takes no value");
        } else if (!option->TakesValue) {
            Apply(*option, {});
        } else if (const auto value = ValueOf(name, attached)) {
            Apply(*option, *value);
        }
    }

    void Apply(const OptionSpec& option, std::string_view value)
    {
        // The bit is set even when Take fails. Fail has stopped the run by then, so Finish never
        // reads given_.
        if (Problem problem = option.Take(value, parsed_)) {
            Fail(std::move(*problem));
        }
        given_ |= Bit(option.Id);
    }

    void TakeArchive(std::optional<std::string_view> attached)
    {
        if (const auto value = ValueOf(kArchiveOption, attached)) {
            // Only an empty text after "=", or an empty next argument, reaches this.
            if (value->empty()) {
                Fail("--archive needs a file");
            } else {
                parsed_.Archive = std::string(*value);
            }
        }
    }

    // The value after "=", else the next argument; nothing when there is
    // none.
    std::optional<std::string_view> ValueOf(std::string_view name,
                                            std::optional<std::string_view> attached)
    {
        // An attached value is used even when it is empty.
        if (attached) {
            return attached;
        }
        if (next_ == arguments_.size()) {
            Fail(std::string(name) + " needs a value");
            return std::nullopt;
        }
        // The next argument is consumed whatever it looks like, so "--station --json" takes
        // "--json" as the station.
        return arguments_[next_++];
    }

    void Finish()
    {
        // Only one message is given: a missing verb first, then a missing required option, then
        // missing logs.
        if (verb_ == nullptr) {
            Fail("no verb given");
        } else if (verb_->Required && (given_ & Bit(*verb_->Required)) == 0) {
            Fail(std::string(verb_->Name) + " needs " + std::string(NameOf(*verb_->Required)));
        } else if (verb_->TakesLogs && parsed_.Logs.empty()) {
            Fail(std::string(verb_->Name) + " needs a log");
        }
    }

    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
    bool optionsEnded_ = false;
    const VerbSpec* verb_ = nullptr;
    unsigned given_ = 0;  // the options seen, as bits
    ArchiveArguments parsed_;
};

}  // namespace

ArchiveArguments ParseArchiveArguments(const std::vector<std::string>& arguments)
{
    return Parser(arguments).Run();
}

}  // namespace corvane
