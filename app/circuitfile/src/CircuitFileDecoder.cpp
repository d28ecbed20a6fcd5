#include <circuitfile/CircuitFileCodec.h>

#include "JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zintorel::circuitfile {

namespace {

// Whether a key names the field `fieldKey` (lower case ASCII) without regard to case. Besides the ASCII
// letters, the Kelvin sign folds to "k" and the long s to "s", as Unicode's simple case folding has it.
bool KeyNamesField(std::string_view key, std::string_view fieldKey)
{
    std::size_t i = 0;
    for (char const expected : fieldKey) {
        if (i >= key.size())
            return false;
        auto const byte = static_cast<unsigned char>(key[i]);
        if (byte < 0x80) {
            char const folded = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte | 0x20) : static_cast<char>(byte);
            if (folded != expected)
                return false;
            ++i;
        } else if (key.substr(i, 3) == "\xE2\x84\xAA" && expected == 'k') {
            i += 3;
        } else if (key.substr(i, 2) == "\xC5\xBF" && expected == 's') {
            i += 2;
        } else {
            return false;
        }
    }
    return i == key.size();
}

// Where the next value of the document goes: nowhere (an ignored value), a scalar field, a record, or a list.
using Target = std::variant<std::monostate, std::string*, std::int64_t*, double*, Point*, NodeFileRepr*,
    ComponentFileRepr*, ConnectionFileRepr*, CircuitFile*, OptionalList<Point>*, OptionalList<NodeFileRepr>*,
    OptionalList<ComponentFileRepr>*, OptionalList<ConnectionFileRepr>*, OptionalList<std::string>*,
    OptionalList<OptionalList<std::string>>*>;

template<typename T>
struct IsOptionalList : std::false_type {
};
template<typename T>
struct IsOptionalList<OptionalList<T>> : std::true_type {
};

template<typename T>
constexpr bool IsRecord = std::is_same_v<T, Point> || std::is_same_v<T, NodeFileRepr> || std::is_same_v<T, ComponentFileRepr> || std::is_same_v<T, ConnectionFileRepr> || std::is_same_v<T, CircuitFile>;

struct Field {
    std::string_view key;
    Target target;
};

// The fields of one record in declared order; no record has more than five.
struct FieldList {
    std::array<Field, 5> fields {};
    std::size_t count { 0 };

    FieldList() = default;
    FieldList(std::initializer_list<Field> list)
        : count(list.size())
    {
        std::copy(list.begin(), list.end(), fields.begin());
    }

    std::span<Field const> View() const { return { fields.data(), count }; }
};

FieldList FieldsOf(Point& point) { return { { "x", &point.x }, { "y", &point.y } }; }
FieldList FieldsOf(NodeFileRepr& node) { return { { "id", &node.id }, { "points", &node.points } }; }
FieldList FieldsOf(ComponentFileRepr& component)
{
    return { { "id", &component.id }, { "type", &component.type }, { "position", &component.position } };
}
FieldList FieldsOf(ConnectionFileRepr& connection)
{
    return { { "node", &connection.node }, { "component", &connection.component }, { "type", &connection.type },
        { "index", &connection.index } };
}
FieldList FieldsOf(CircuitFile& circuit)
{
    return { { "circuit_name", &circuit.circuit_name }, { "nodes", &circuit.nodes }, { "components", &circuit.components },
        { "connections", &circuit.connections }, { "node_links", &circuit.node_links } };
}

// The field that a key names: the one whose key equals it exactly, else one whose key equals it without
// regard to case.
Field const* FieldNamedBy(std::span<Field const> fields, std::string_view key)
{
    for (auto const& field : fields) {
        if (field.key == key)
            return &field;
    }
    for (auto const& field : fields) {
        if (KeyNamesField(key, field.key))
            return &field;
    }
    return nullptr;
}

std::string_view ExpectedKind(Target const& target)
{
    return std::visit(
        [](auto pointer) -> std::string_view {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "nothing";
            else if constexpr (std::is_same_v<T, std::string>)
                return "a text";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return "a signed 64-bit integer";
            else if constexpr (std::is_same_v<T, double>)
                return "a number";
            else if constexpr (IsRecord<T>)
                return "an object";
            else
                return "a list";
        },
        target);
}

// Reads the parser's events into the records. A value goes where the innermost open object's last key or
// the innermost open list points; a value that no field takes is skipped whole.
class CircuitFileReader {
public:
    CircuitFileReader(PreparedJsonText const& prepared, CircuitFile& circuit)
        : m_prepared(prepared)
        , m_root(&circuit)
    {
    }

    // Reads element `position` of a top-level array into the circuit instead of the whole document.
    void ReadArrayElement(std::size_t position) { m_arrayPosition = position; }

    bool FoundArrayElement() const { return m_foundArrayElement; }
    std::optional<Error> const& Failure() const { return m_failure; }

    bool null()
    {
        // Null leaves the field as it is; a list element stays as it was made, empty.
        NextTarget();
        return true;
    }

    bool boolean(bool) { return Scalar("a boolean"); }

    bool number_integer(std::int64_t value)
    {
        NumberNotes const notes = NextNumber();
        if (notes.overflowing)
            return Overflowing();
        return Store(NextTarget(), "an integer", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                *pointer = value;
                return true;
            } else if constexpr (std::is_same_v<T, double>) {
                *pointer = notes.negativeZero ? -0.0 : static_cast<double>(value);
                return true;
            } else {
                return false;
            }
        });
    }

    bool number_unsigned(std::uint64_t value)
    {
        if (NextNumber().overflowing)
            return Overflowing();
        return Store(NextTarget(), "an integer out of the signed 64-bit range", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return false;
                *pointer = static_cast<std::int64_t>(value);
                return true;
            } else if constexpr (std::is_same_v<T, double>) {
                *pointer = static_cast<double>(value);
                return true;
            } else {
                return false;
            }
        });
    }

    bool number_float(double value, std::string const&)
    {
        if (NextNumber().overflowing)
            return Overflowing();
        return Store(NextTarget(), "a number with a fraction or an exponent", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (std::is_same_v<T, double>) {
                *pointer = value;
                return true;
            } else {
                return false;
            }
        });
    }

    bool string(std::string& value)
    {
        return Store(NextTarget(), "a text", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (std::is_same_v<T, std::string>) {
                *pointer = std::move(value);
                return true;
            } else {
                return false;
            }
        });
    }

    bool binary(nlohmann::json::binary_t&) { return Scalar("binary data"); }

    bool start_object(std::size_t)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        return Open(NextTarget(), "an object", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (IsRecord<T>) {
                // Of a key given twice the later value wins whole: the record starts afresh.
                *pointer = T {};
                m_frames.push_back(Frame { .fields = FieldsOf(*pointer) });
                return true;
            } else {
                return false;
            }
        });
    }

    bool key(std::string& key)
    {
        if (m_skipDepth > 0)
            return true;
        Frame& frame = m_frames.back();
        Field const* field = FieldNamedBy(frame.fields.View(), key);
        frame.pending = field ? field->target : Target {};
        frame.location = field ? field->key : std::string_view {};
        return true;
    }

    bool end_object() { return EndContainer(); }

    bool start_array(std::size_t)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        if (m_frames.empty() && m_arrayPosition.has_value()) {
            m_frames.push_back(Frame { .isArguments = true });
            return true;
        }
        return Open(NextTarget(), "a list", [&](auto pointer) {
            using T = std::remove_pointer_t<decltype(pointer)>;
            if constexpr (IsOptionalList<T>::value) {
                pointer->emplace();
                m_frames.push_back(Frame { .list = pointer });
                return true;
            } else {
                return false;
            }
        });
    }

    bool end_array() { return EndContainer(); }

    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& exception)
    {
        if (!m_failure)
            m_failure = Error { std::string(ErrorKind::CircuitFileDecodeError), std::string("the circuit is not valid JSON: ") + exception.what() };
        return false;
    }

private:
    // The end of an object or a list: of one being skipped, or of the frame that reads it.
    bool EndContainer()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        m_frames.pop_back();
        return true;
    }

    struct Frame {
        // An object: its fields, and where the value after its last key goes.
        FieldList fields {};
        Target pending {};
        std::string_view location {};
        // A list: the list that its elements are added to, and how many it has had.
        Target list {};
        std::size_t count { 0 };
        // The top-level array of which one element is read.
        bool isArguments { false };
    };

    struct NumberNotes {
        bool negativeZero { false };
        bool overflowing { false };
    };

    // What the text of the number that is being read said beyond its value.
    NumberNotes NextNumber()
    {
        std::size_t const ordinal = m_numberCount++;
        auto const noted = [ordinal](std::vector<std::size_t> const& ordinals, std::size_t& next) {
            while (next < ordinals.size() && ordinals[next] < ordinal)
                ++next;
            return next < ordinals.size() && ordinals[next] == ordinal;
        };
        return { noted(m_prepared.negativeZeroNumbers, m_nextNegativeZero), noted(m_prepared.overflowingNumbers, m_nextOverflowing) };
    }

    // A number that no double holds is good only where no field takes it.
    bool Overflowing()
    {
        return Store(NextTarget(), "a number beyond the range of a double", [](auto) { return false; });
    }

    // Where the value that starts now goes; in a list, it is a new element at the end.
    Target NextTarget()
    {
        if (m_skipDepth > 0)
            return {};
        if (m_frames.empty())
            return m_arrayPosition.has_value() ? Target {} : Target { m_root };
        Frame& frame = m_frames.back();
        if (frame.isArguments) {
            bool const chosen = frame.count++ == *m_arrayPosition;
            if (chosen)
                m_foundArrayElement = true;
            return chosen ? Target { m_root } : Target {};
        }
        if (frame.list.index() == 0)
            return frame.pending;
        ++frame.count;
        return std::visit(
            [](auto list) -> Target {
                using T = std::remove_pointer_t<decltype(list)>;
                if constexpr (IsOptionalList<T>::value)
                    return &(*list)->emplace_back();
                else
                    return {};
            },
            frame.list);
    }

    bool Scalar(std::string_view found)
    {
        Target const target = NextTarget();
        return target.index() == 0 || Refuse(target, found);
    }

    template<typename Assign>
    bool Store(Target const& target, std::string_view found, Assign assign)
    {
        if (target.index() == 0)
            return true;
        bool const stored = std::visit([&](auto pointer) { return assign(pointer); }, target);
        return stored || Refuse(target, found);
    }

    template<typename Push>
    bool Open(Target const& target, std::string_view found, Push push)
    {
        if (target.index() == 0) {
            m_skipDepth = 1;
            return true;
        }
        bool const opened = std::visit([&](auto pointer) { return push(pointer); }, target);
        return opened || Refuse(target, found);
    }

    // The path of the value that is being read, such as nodes[2].points[0].x.
    std::string Location() const
    {
        std::string path;
        for (auto const& frame : m_frames) {
            if (frame.isArguments)
                continue;
            if (frame.list.index() != 0) {
                path += '[' + std::to_string(frame.count - 1) + ']';
            } else {
                if (!path.empty())
                    path += '.';
                path += frame.location;
            }
        }
        return path.empty() ? std::string("the circuit") : path;
    }

    bool Refuse(Target const& target, std::string_view found)
    {
        m_failure = Error { std::string(ErrorKind::CircuitFileDecodeError),
            "wrong kind of value in the circuit: " + Location() + " must be " + std::string(ExpectedKind(target)) + ", not "
                + std::string(found) };
        return false;
    }

    PreparedJsonText const& m_prepared;
    std::size_t m_nextNegativeZero { 0 };
    std::size_t m_nextOverflowing { 0 };
    std::size_t m_numberCount { 0 };
    CircuitFile* m_root;
    std::optional<std::size_t> m_arrayPosition;
    bool m_foundArrayElement { false };
    std::vector<Frame> m_frames;
    std::size_t m_skipDepth { 0 };
    std::optional<Error> m_failure;
};

Result<CircuitFile> Decode(std::string_view document, std::optional<std::size_t> arrayPosition)
{
    // The parser takes a NUL byte for the end of the input; in JSON it may stand nowhere.
    if (document.find('\0') != std::string_view::npos)
        return Error { std::string(ErrorKind::CircuitFileDecodeError), "the circuit is not valid JSON: it holds a NUL byte" };
    PreparedJsonText const prepared = PrepareJsonText(document);
    CircuitFile circuit;
    CircuitFileReader reader(prepared, circuit);
    if (arrayPosition)
        reader.ReadArrayElement(*arrayPosition);
    bool const read = nlohmann::json::sax_parse(prepared.text, &reader);
    if (!read) {
        if (reader.Failure())
            return *reader.Failure();
        return Error { std::string(ErrorKind::CircuitFileDecodeError), "the circuit could not be read" };
    }
    if (arrayPosition && !reader.FoundArrayElement()) {
        return Error { std::string(ErrorKind::CircuitFileDecodeError), "the list holds no circuit at position " + std::to_string(*arrayPosition),
            { ErrorField { "position", static_cast<std::int64_t>(*arrayPosition) } } };
    }
    return circuit;
}

} // namespace

Result<CircuitFile> DecodeCircuitFile(std::string_view document)
{
    return Decode(document, std::nullopt);
}

Result<CircuitFile> DecodeCircuitFileElement(std::string_view arrayDocument, std::size_t position)
{
    return Decode(arrayDocument, position);
}

} // namespace zintorel::circuitfile
