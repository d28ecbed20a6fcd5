/*
 * Turns circuit records into compact JSON text by appending to one string, with no document tree
 * in between. The two encode functions at the end each make a Writer, whose overloads call one
 * another down through records and lists to the helpers for text, integers and finite numbers.
 * Keys and punctuation are literals, so the order of the statements is the order of the bytes in
 * the file. A coordinate that is not finite stops the writing: false travels back up the calls,
 * and each list or nested record on the way puts its part of the path before the message.
 */
#include <circuitfile/CircuitFileCodec.h>

#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace zintorel::circuitfile {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Appends the text as a quoted JSON string. Bytes below 0x80 go through the switch; longer
// sequences are checked as UTF-8 first, so broken input never reaches the output raw.
void AppendText(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        auto const byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            std::size_t const length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
                continue;
            }
            std::string_view const sequence = text.substr(i, length);
            // U+2028 and U+2029 may stand raw in JSON, but older JavaScript takes them for line
            // ends inside a string literal.
            if (sequence == "\xE2\x80\xA8")
                out += "\\u2028";
            else if (sequence == "\xE2\x80\xA9")
                out += "\\u2029";
            else
                out += sequence;
            i += length;
            continue;
        }
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '<':
        case '>':
        case '&':
            out += "\\u00";
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0xF];
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += HexDigits[byte >> 4];
                out += HexDigits[byte & 0xF];
            } else {
                out += static_cast<char>(byte);
            }
        }
        ++i;
    }
    out += '"';
}

void AppendInteger(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// The shortest decimal that reads back to `value`, in plain notation for magnitudes from 1e-06 up to below
// 1e+21 and for zero, otherwise as digits, "e", a sign and the exponent without leading zeros.
void AppendFiniteNumber(std::string& out, double value)
{
    char buffer[32];
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view const scientific(buffer, static_cast<std::size_t>(end - buffer));

    std::size_t const e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    // The sign is taken from the text, not from a comparison with 0, so negative zero keeps it and
    // is written as -0.
    bool const negative = mantissa.front() == '-';
    if (negative)
        mantissa.remove_prefix(1);
    char const exponentSign = scientific[e + 1];
    std::string_view exponentDigits = scientific.substr(e + 2);
    // to_chars writes at least two exponent digits: 1e-07 loses its zero here and comes out as
    // 1e-7.
    while (exponentDigits.size() > 1 && exponentDigits.front() == '0')
        exponentDigits.remove_prefix(1);

    double const magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
        if (negative)
            out += '-';
        out += mantissa;
        out += 'e';
        out += exponentSign;
        out += exponentDigits;
        return;
    }

    std::string digits;
    digits += mantissa.front();
    // A mantissa longer than one digit has its point at index 1, which is left out: "1.25" gives
    // the digits "125".
    if (mantissa.size() > 2)
        digits += mantissa.substr(2);
    int exponent = 0;
    std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), exponent);
    if (exponentSign == '-')
        exponent = -exponent;

    // The decimal point stands after `point` digits.
    int const point = exponent + 1;
    int const count = static_cast<int>(digits.size());
    if (negative)
        out += '-';
    // With the digits "15", 1.5e-04 has point -3 and gives 0.00015, while 1.5e+02 has point 3 and
    // gives 150. 1.25e+01 has point 2 of 3 digits and gives 12.5.
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point < count) {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    } else {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    }
}

// Writes records and remembers, on failure, where the value that cannot be written lies.
class Writer {
public:
    std::string out;
    // Set only when a write returns false; `out` then ends in the middle of a record and must not
    // be used.
    std::string failure;

    bool Number(double value, std::string_view name)
    {
        if (!std::isfinite(value)) {
            failure = std::string(name) + " is " + (std::isnan(value) ? "NaN" : value > 0 ? "+Inf"
                                                                                          : "-Inf");
            return false;
        }
        AppendFiniteNumber(out, value);
        return true;
    }

    bool Write(Point const& point)
    {
        out += "{\"x\":";
        if (!Number(point.x, "x"))
            return false;
        out += ",\"y\":";
        if (!Number(point.y, "y"))
            return false;
        out += '}';
        return true;
    }

    bool Write(NodeFileRepr const& node)
    {
        out += "{\"id\":";
        AppendText(out, node.id);
        out += ",\"points\":";
        if (!List(node.points, "points"))
            return false;
        out += '}';
        return true;
    }

    bool Write(ComponentFileRepr const& component)
    {
        out += "{\"id\":";
        AppendText(out, component.id);
        out += ",\"type\":";
        AppendText(out, component.type);
        out += ",\"position\":";
        // The point names only x or y, so the field is added here, as in components[1].position.y.
        if (!Write(component.position))
            return Within("position.");
        out += '}';
        return true;
    }

    bool Write(ConnectionFileRepr const& connection)
    {
        out += "{\"node\":";
        AppendText(out, connection.node);
        out += ",\"component\":";
        AppendText(out, connection.component);
        out += ",\"type\":";
        AppendText(out, connection.type);
        out += ",\"index\":";
        AppendInteger(out, connection.index);
        out += '}';
        return true;
    }

    // Lets List write the wire ids of a link group; it cannot fail.
    bool Write(std::string const& text)
    {
        AppendText(out, text);
        return true;
    }

    // Takes the inner lists of node_links, whose elements are lists themselves. An absent group
    // becomes null within the outer list.
    template<typename T>
    bool Write(OptionalList<T> const& list)
    {
        return List(list, {});
    }

    bool Write(CircuitFile const& circuit)
    {
        out += "{\"circuit_name\":";
        AppendText(out, circuit.circuit_name);
        out += ",\"nodes\":";
        if (!List(circuit.nodes, "nodes"))
            return false;
        out += ",\"components\":";
        if (!List(circuit.components, "components"))
            return false;
        out += ",\"connections\":";
        if (!List(circuit.connections, "connections"))
            return false;
        out += ",\"node_links\":";
        if (!List(circuit.node_links, "node_links"))
            return false;
        out += '}';
        return true;
    }

private:
    template<typename T>
    bool List(OptionalList<T> const& list, std::string_view name)
    {
        if (!list) {
            out += "null";
            return true;
        }
        out += '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i != 0)
                out += ',';
            // The path grows from the inside out: "x is NaN" becomes "points[0].x is NaN" and then
            // "nodes[2].points[0].x is NaN".
            if (!Write((*list)[i]))
                return Within(std::string(name) + '[' + std::to_string(i) + "].");
        }
        out += ']';
        return true;
    }

    // Returns false in every case, so that a caller can add its prefix and fail in one statement.
    bool Within(std::string const& prefix)
    {
        failure = prefix + failure;
        return false;
    }
};

Error EncodeError(std::string const& where)
{
    return Error { std::string(ErrorKind::CircuitFileEncodeError),
        "cannot write the circuit: " + where + ", and JSON holds only finite numbers" };
}

} // namespace

Result<std::string> EncodeCircuitFile(CircuitFile const& circuit)
{
    Writer writer;
    if (!writer.Write(circuit))
        return EncodeError(writer.failure);
    // `out` is a member, not a local variable, so without the move it would be copied.
    return std::move(writer.out);
}

Result<std::string> EncodeLoadedCircuit(LoadedCircuit const& loaded)
{
    Writer writer;
    writer.out += "{\"Filename\":";
    writer.Write(loaded.Filename);
    writer.out += ",\"Circuit\":";
    // The prefix makes the path start at the outer object, as in Circuit.nodes[0].points[1].y.
    if (!writer.Write(loaded.Circuit))
        return EncodeError("Circuit." + writer.failure);
    writer.out += '}';
    return std::move(writer.out);
}

} // namespace zintorel::circuitfile
