#pragma once

#include <engine/InputReceiver.h>
#include <engine/Level.h>
#include <engine/LogicGate.h>
#include <engine/Node.h>
#include <engine/OutputReader.h>
#include <engine/PropagationObserver.h>
#include <engine/Source.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zintorel::engine::testing {

inline std::string LevelLetter(Level const& level)
{
    return level == LevelUnknown ? "U" : std::string(level.Text());
}

// Writes every cascade step as a short line, so a test can compare the order of the steps. With
// `keepSteps` off it only counts the lines and folds them into `digest`, for cascades too long to keep.
class RecordingObserver final : public PropagationObserver {
public:
    std::vector<std::string> steps;
    int cuts { 0 };
    bool keepSteps { true };
    std::int64_t count { 0 };
    std::uint64_t digest { 14695981039346656037ULL };

    static std::int64_t IdOf(OutputProvider const& provider)
    {
        if (auto const* source = dynamic_cast<Source const*>(&provider))
            return source->GetId();
        if (auto const* receiver = dynamic_cast<InputReceiver const*>(&provider))
            return receiver->GetId();
        return -1;
    }

    void OnPropagateFromSource(OutputProvider const& provider) override
    {
        Record("PropagateFromSource " + std::to_string(IdOf(provider)));
    }
    void OnSetNetLevel(std::int64_t netId, Level const& level) override
    {
        Record("SetNetLevel " + std::to_string(netId) + " " + LevelLetter(level));
    }
    void OnPropagateFromNode(Node const& node) override
    {
        Record("PropagateFromNode " + std::to_string(node.GetId()));
    }
    void OnApplyInputs(InputReceiver const& receiver, InputLevels const& inputs) override
    {
        std::string text = "ApplyInputs ";
        text += std::to_string(receiver.GetId());
        text += " {";
        bool first = true;
        for (std::int64_t index = 0; index < 8; ++index) {
            if (auto const* level = inputs.Find(index)) {
                if (!first)
                    text += ',';
                first = false;
                text += std::to_string(index);
                text += ':';
                text += LevelLetter(*level);
            }
        }
        text += '}';
        Record(std::move(text));
    }
    void OnCascadeCut() override { ++cuts; }

    void Record(std::string step)
    {
        ++count;
        for (char const c : step)
            digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        digest = (digest ^ '\n') * 1099511628211ULL;
        if (keepSteps)
            steps.push_back(std::move(step));
    }

    // Only the lines that start with `prefix`.
    std::vector<std::string> Only(std::string const& prefix) const
    {
        std::vector<std::string> lines;
        for (auto const& step : steps) {
            if (step.rfind(prefix, 0) == 0)
                lines.push_back(step);
        }
        return lines;
    }
};

} // namespace zintorel::engine::testing

// The plain-list engine shares the elements, and so the observer.
namespace zintorel::engine::reference::testing {
using engine::testing::LevelLetter;
using engine::testing::RecordingObserver;
} // namespace zintorel::engine::reference::testing
