/*
 * Checks the XML form of the generator. Documents written by Exchange or StoreXML are parsed by a
 * Python xml.etree oracle to check attributes, child order and binary data. They are then loaded
 * into a new generator, which must reproduce the settings and Output bit for bit. LoadingCases
 * covers defaults, clamping and older element layouts. FailedLoadLeavesTheGenerator checks that a
 * load that throws changes nothing. Store and Load run Exchange in the writing and reading
 * direction, ReadBack parses the oracle's lines, and Hex and CompressedText build expected data.
 */
#include "audio/generator/MSignalGenerator.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "tests/audio/generator/GeneratorTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using test::N;

namespace {

using Harmonics = MSignalGenerator::MHarmonics;

std::string Text(MXMLItem& root)
{
    MMemoryStream stream;
    root.SaveToStream(stream, true, "utf-8");
    // The saved UTF-8 bytes of the stream become the document string.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

std::string Store(MSignalGenerator& g)
{
    MXMLItem root("Generator");
    // With true the serializer writes into root, and the text of root is then returned. Load
    // passes false to read instead.
    MXMLSerializer serializer(&root, true);
    g.Exchange(serializer);
    return Text(root);
}

void Load(MSignalGenerator& g, const std::string& document)
{
    MMemoryStream stream(document.data(), int32_t(document.size()));
    MXMLItem root;
    // ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on
    // without the exchange.
    ASSERT_TRUE(root.LoadFromStream(stream));
    MXMLSerializer serializer(&root, false);
    g.Exchange(serializer);
}

// What xml.etree reads from a document: each element's attributes by its path
// (the first element of a path), and the decoded data of elements with text.
struct ReadBack {
    explicit ReadBack(const std::string& document)
    {
        // Each oracle line is a path, a space, then the rest. Paths ending in "#data" carry
        // element text and are keyed without that five-character suffix. Other lines carry the
        // attribute string. emplace keeps the first entry for a repeated path.
        std::istringstream text(test::RunPythonScript("audio/generator/generator_xml_oracle.py", {document}));
        for (std::string line; std::getline(text, line);) {
            const size_t space = line.find(' ');
            const std::string path = line.substr(0, space), rest = line.substr(space + 1);
            paths.push_back(path);
            if (path.ends_with("#data"))
                data[path.substr(0, path.size() - 5)] = rest;
            else
                attributes.emplace(path, rest);
        }
    }

    bool Has(const std::string& path) const { return attributes.count(path) != 0; }
    // The paths of the element's direct children, in document order.
    std::vector<std::string> Children(const std::string& path) const
    {
        std::vector<std::string> children;
        // A direct child starts with path + "/", has no further '/', and is not a data line. For
        // example, "Generator/Operations/Transform" is a child of "Generator/Operations".
        for (const std::string& p : paths)
            if (p.starts_with(path + "/") && p.find('/', path.size() + 1) == std::string::npos
                && !p.ends_with("#data"))
                children.push_back(p.substr(path.size() + 1));
        return children;
    }

    // Kept in document order and with repeats, so four Point children show up four times.
    std::vector<std::string> paths;
    std::map<std::string, std::string> attributes;
    std::map<std::string, std::string> data;
};

// Two lowercase hex digits per byte in memory order, the same form as the oracle's decoded data.
std::string Hex(const void* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        const auto b = static_cast<const uint8_t*>(bytes)[i];
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Gives the text that SetCompressedData produces, so hand-written documents can embed binary data.
std::string CompressedText(const void* bytes, int32_t size)
{
    MXMLItem item("x");
    item.SetCompressedData(bytes, size);
    return item.GetText().ToUTF8();
}

// memcmp compares bit patterns, 4 bytes per float, so 0 and -0 differ and a NaN can equal itself,
// unlike with ==.
bool SameFloats(const float* a, const float* b, int n) { return std::memcmp(a, b, size_t(n) * 4) == 0; }

void SetChirpCustomSample(MSignalGenerator& g)
{
    for (int i = 0; i < N; ++i)
        g.GetCustomSample()[i] = float(std::sin(0.001 * i * i)) * 0.9f;
    g.GetHasCustomSample() = true;
    g.GetCustomSampleDepth() = 0.4;
}

} // namespace

TEST(MSignalGeneratorXML, NormalModeDocument)
{
    MSignalGenerator g;
    g.SetShape(7.25, 1.0, 1.0);
    g.GetSmoothness() = 0.2;
    g.GetEnvelopeDepth() = 0.3;
    g.GetStepItemCount() = 3;
    g.GetStepTypes()[1] = 5;
    g.GetHarmonics().Count = 9; // not written in Normal mode
    SetChirpCustomSample(g);
    g.Regenerate();
    const std::string document = Store(g);
    const ReadBack back(document);

    // The root element carries the scalar settings, and "value" is the shape position 7.25.
    EXPECT_EQ(back.attributes.at("Generator"),
              "EnvelopeDepth=0.3;Mode=Normal;Normalize=1;Smoothness=0.2;value=7.25");
    EXPECT_FALSE(back.Has("Generator/Harmonics"));
    // The three items alternate 1, -1, 1, and of the step types only the changed Types1 appears.
    EXPECT_EQ(back.attributes.at("Generator/Step"),
              "Item0=1;Item1=-1;Item2=1;StepDepth=0;StepItemCount=3;Types1=5");
    // The four envelope points match the default four-point custom shape.
    EXPECT_EQ(back.Children("Generator/Envelope"), std::vector<std::string>(4, "Point"));
    EXPECT_EQ(back.attributes.at("Generator/Operations"), "")
        << "an Operations element at defaults has no attributes";
    EXPECT_EQ(back.Children("Generator/Operations"),
              (std::vector<std::string> {"Transform", "AmplitudeTransform"}));
    EXPECT_EQ(back.attributes.at("Generator/CustomSample"), "Depth=0.4");
    EXPECT_EQ(back.data.at("Generator/CustomSample"), Hex(g.GetCustomSample(), N * 4))
        << "the sample, bit-exact";

    MSignalGenerator loaded;
    Load(loaded, document);
    EXPECT_EQ(loaded.GetShapePosition(), 7.25);
    EXPECT_EQ(loaded.GetSmoothness(), 0.2);
    EXPECT_EQ(loaded.GetStepItemCount(), 3);
    EXPECT_EQ(loaded.GetStepTypes()[1], 5);
    EXPECT_TRUE(loaded.GetHasCustomSample());
    EXPECT_EQ(loaded.GetCustomSampleDepth(), 0.4);
    EXPECT_TRUE(SameFloats(loaded.GetCustomSample(), g.GetCustomSample(), N));
    EXPECT_TRUE(SameFloats(loaded.GetOutput(), g.GetOutput(), N + 2));
    // Storing the loaded generator gives the same text, so one round trip changes nothing.
    EXPECT_EQ(Store(loaded), document);

    // Storing again into the same element gives the same document (no doubled points, no stale sample).
    MXMLItem root("Generator");
    g.StoreXML(root);
    g.StoreXML(root);
    EXPECT_EQ(Text(root), document);
    g.GetHasCustomSample() = false;
    g.StoreXML(root);
    EXPECT_EQ(root.FindSubItem("CustomSample"), nullptr);
}

TEST(MSignalGeneratorXML, HarmonicsModeDocument)
{
    MSignalGenerator g;
    g.GetMode() = MSignalGenerator::Harmonics;
    Harmonics& h = g.GetHarmonics();
    h.Count = 5;
    for (int j = 0; j < 5; ++j) {
        h.Magnitudes[j] = 1.0f / float(j + 1);
        h.Phases[j] = 0.1f * float(j) + 1e-7f;
    }
    h.Seed = 0xFFFFFFFFFFFFFFFBu; // above 2^63
    h.SampleFilePath = "/samples/piano.wav";
    h.DetectionMode = MSignalGenerator::Quick;
    h.PostProcess[1] = 0.25;
    g.Regenerate();

    MXMLItem root("Generator");
    // An attribute already present on the Harmonics element survives StoreXML, so storing adds to
    // existing elements rather than replacing them.
    root.GetOrAddSubItem("Harmonics")->SetAttribute("Extra", "kept");
    g.StoreXML(root);
    const std::string document = Text(root);
    const ReadBack back(document);
    // In Harmonics mode the root has only Mode and Normalize, and none of the Normal-mode children
    // are written.
    EXPECT_EQ(back.attributes.at("Generator"), "Mode=Harmonics;Normalize=1");
    for (const char* absent :
         {"Generator/Step", "Generator/Operations", "Generator/Envelope", "Generator/CustomSample"})
        EXPECT_FALSE(back.Has(absent)) << absent;
    // The seed is written as an unsigned decimal, and PostProcess[1] appears under the name
    // PostProcess.Noise.
    EXPECT_EQ(back.attributes.at("Generator/Harmonics"),
              "Count=5;DetectionMode=Quick;Extra=kept;Fullness=0.5;FundamentalMinimum=0.75;Harmonicity=0.5;"
              "PostProcess.Noise=0.25;SampleFilePath=/samples/piano.wav;SamplePosition=0.2;SampleRatio=1;"
              "Seed=18446744073709551611;Slope=-0.5");
    // 20 bytes are 5 floats, so only the Count entries are written.
    EXPECT_EQ(back.data.at("Generator/Harmonics/Magnitudes"), Hex(h.Magnitudes, 20));
    EXPECT_EQ(back.data.at("Generator/Harmonics/Phases"), Hex(h.Phases, 20));

    MSignalGenerator loaded;
    Load(loaded, document);
    const Harmonics& l = loaded.GetHarmonics();
    EXPECT_EQ(loaded.GetMode(), MSignalGenerator::Harmonics);
    EXPECT_EQ(l.Count, 5);
    EXPECT_EQ(l.Seed, h.Seed);
    EXPECT_TRUE(SameFloats(l.Magnitudes, h.Magnitudes, 5));
    EXPECT_TRUE(SameFloats(l.Phases, h.Phases, 5));
    EXPECT_EQ(l.SampleFilePath.ToUTF8(), "/samples/piano.wav");
    EXPECT_EQ(l.DetectionMode, MSignalGenerator::Quick);
    EXPECT_EQ(l.PostProcess[1], 0.25);
    // Loading regenerates, so Output matches the stored generator's Output bit for bit.
    EXPECT_TRUE(SameFloats(loaded.GetOutput(), g.GetOutput(), N + 2));
}

TEST(MSignalGeneratorXML, LoadingCases)
{
    // The document claims Count 4 but holds only 2 floats (8 bytes) of magnitudes and no Phases
    // element.
    const float two[2] = {0.5f, 0.25f};
    const std::string shortMagnitudes = "<Generator Mode=\"Harmonics\"><Harmonics Count=\"4\"><Magnitudes>"
        + CompressedText(two, 8) + "</Magnitudes></Harmonics></Generator>";
    struct Case {
        const char* name;
        std::string document;
        std::function<void(MSignalGenerator&)> before;
        std::function<void(MSignalGenerator&)> check;
    };
    // Each case loads one document into a generator prepared by before, then checks the result.
    // Smoothness is clamped to 0..1, so 3.5 reads as 1 and -2 reads as 0.
    const Case cases[] = {
        {"missing Mode, Normalize and EnvelopeDepth", "<Generator/>",
         [](MSignalGenerator& g) {
             g.GetMode() = MSignalGenerator::Harmonics;
             g.GetNormalize() = false;
             g.GetEnvelopeDepth() = 0.5;
             g.GetShapePosition() = 3;
             g.GetSmoothness() = 0.4;
         },
         [](MSignalGenerator& g) {
             // Absent Mode, Normalize and EnvelopeDepth take their defaults, while an absent value
             // and Smoothness keep what the generator already had.
             EXPECT_EQ(g.GetMode(), MSignalGenerator::Normal);
             EXPECT_TRUE(g.GetNormalize());
             EXPECT_EQ(g.GetEnvelopeDepth(), 0.0);
             EXPECT_EQ(g.GetShapePosition(), 3.0);
             EXPECT_EQ(g.GetSmoothness(), 0.4);
         }},
        {"Smoothness above 1", "<Generator Smoothness=\"3.5\"/>", nullptr,
         [](MSignalGenerator& g) { EXPECT_EQ(g.GetSmoothness(), 1.0); }},
        {"Smoothness below 0", "<Generator Smoothness=\"-2\"/>", nullptr,
         [](MSignalGenerator& g) { EXPECT_EQ(g.GetSmoothness(), 0.0); }},
        {"unknown Mode", "<Generator Mode=\"Sideways\" value=\"2\"/>", nullptr,
         [](MSignalGenerator& g) {
             // An unknown Mode falls back to Normal, and the value attribute is still read.
             EXPECT_EQ(g.GetMode(), MSignalGenerator::Normal);
             EXPECT_EQ(g.GetShapePosition(), 2.0);
         }},
        {"unknown DetectionMode",
         "<Generator Mode=\"Harmonics\"><Harmonics DetectionMode=\"Guess\"/></Generator>",
         [](MSignalGenerator& g) { g.GetHarmonics().DetectionMode = MSignalGenerator::Quick; },
         [](MSignalGenerator& g) {
             // An unknown DetectionMode becomes AccurateByPitch, replacing the Quick set before.
             EXPECT_EQ(g.GetHarmonics().DetectionMode, MSignalGenerator::AccurateByPitch);
         }},
        {"short Magnitudes", shortMagnitudes,
         [](MSignalGenerator& g) {
             std::fill(g.GetHarmonics().Magnitudes, g.GetHarmonics().Magnitudes + 8, 0.7f);
             std::fill(g.GetHarmonics().Phases, g.GetHarmonics().Phases + 8, 0.7f);
         },
         [](MSignalGenerator& g) {
             const Harmonics& h = g.GetHarmonics();
             EXPECT_EQ(h.Count, 4);
             // Magnitudes past the two stored floats are zero up to Count 4, and all four phases
             // are zero. Index 4, beyond Count, keeps its 0.7.
             const float magnitudes[5] = {0.5f, 0.25f, 0, 0, 0.7f}, phases[5] = {0, 0, 0, 0, 0.7f};
             EXPECT_TRUE(SameFloats(h.Magnitudes, magnitudes, 5)) << "zero-filled up to Count";
             EXPECT_TRUE(SameFloats(h.Phases, phases, 5)) << "missing Phases are zeros";
         }},
        {"legacy X and Y",
         "<Generator Mode=\"Harmonics\"><Harmonics Count=\"3\" X0=\"0.5\" Y0=\"0.25\"><X1 "
         "value=\"0.75\"/></Harmonics>"
         "</Generator>",
         nullptr,
         [](MSignalGenerator& g) {
             // Xn gives magnitude n and Yn gives phase n, whether as an attribute or as a
             // sub-item's value. Entries that are absent are zero.
             const float magnitudes[3] = {0.5f, 0.75f, 0}, phases[3] = {0.25f, 0, 0};
             EXPECT_TRUE(SameFloats(g.GetHarmonics().Magnitudes, magnitudes, 3));
             EXPECT_TRUE(SameFloats(g.GetHarmonics().Phases, phases, 3));
         }},
        {"legacy Item and Types sub-items",
         "<Generator><Step StepItemCount=\"2\"><Item0 value=\"0.5\"/><Types1 "
         "value=\"3\"/></Step></Generator>",
         nullptr,
         [](MSignalGenerator& g) {
             // An Item or Types sub-item's value attribute is read like the plain attribute.
             // Entries that are absent are zero, and this older layout also sets StepBaseLowest.
             EXPECT_EQ(g.GetStepItems()[0], 0.5f);
             EXPECT_EQ(g.GetStepItems()[1], 0.0f);
             EXPECT_EQ(g.GetStepTypes()[0], 0);
             EXPECT_EQ(g.GetStepTypes()[1], 3);
             EXPECT_TRUE(g.GetStepBaseLowest());
         }},
        {"counts, types and operations out of range",
         "<Generator><Step StepItemCount=\"99\" Types0=\"77\" Types1=\"-3\" StepQuantization=\"4\"/>"
         "<Operations Phase=\"3\" Harmonic2=\"-4\" Skew=\"0.5\" HarmonicPhase3=\"2.5\"/></Generator>",
         nullptr,
         [](MSignalGenerator& g) {
             // The step count 99 becomes 32, type 77 becomes 36, type -3 becomes 0 and Phase 3
             // becomes 1. Harmonic -4 becomes -1, while the quantization 4 and the harmonic phase
             // 2.5 are kept as given.
             EXPECT_EQ(g.GetStepItemCount(), 32);
             EXPECT_EQ(g.GetStepTypes()[0], 36);
             EXPECT_EQ(g.GetStepTypes()[1], 0);
             EXPECT_EQ(g.GetStepQuantization(), 4);
             const MSignalGenerator::MOperations& op = g.GetOperations();
             EXPECT_EQ(op.Phase, 1.0);
             EXPECT_EQ(op.Harmonic[0], -1.0);
             EXPECT_EQ(op.Skew, 0.5);
             EXPECT_EQ(op.HarmonicPhase[1], 2.5) << "phases are periods, not bounded";
         }},
        {"no step", "<Generator><Step StepItemCount=\"0\"/></Generator>", nullptr,
         [](MSignalGenerator& g) { EXPECT_EQ(g.GetStepItemCount(), 1); }},
        {"too many harmonics", "<Generator Mode=\"Harmonics\"><Harmonics Count=\"1000\"/></Generator>",
         nullptr, [](MSignalGenerator& g) { EXPECT_EQ(g.GetHarmonics().Count, 256); }},
        {"too few harmonics", "<Generator Mode=\"Harmonics\"><Harmonics Count=\"-5\"/></Generator>", nullptr,
         [](MSignalGenerator& g) { EXPECT_EQ(g.GetHarmonics().Count, 1); }},
        {"a Normal document leaves the harmonics", "<Generator Mode=\"Normal\"><Operations/></Generator>",
         [](MSignalGenerator& g) {
             // Harmonic settings, a sample path, both sample buffers, a phase and a custom sample
             // are set before loading a Normal document.
             g.GetHarmonics().Count = 7;
             g.GetHarmonics().Magnitudes[3] = 0.5f;
             g.GetHarmonics().SampleFilePath = "/a.wav";
             g.GetHarmonics().LoadedSample.SetFormat(1, 100, 44100);
             g.GetHarmonics().PeriodSample.SetFormat(1, N, 44100);
             g.GetOperations().Phase = 0.5;
             SetChirpCustomSample(g);
         },
         [](MSignalGenerator& g) {
             // The harmonic count and magnitudes survive. The path and both sample buffers are
             // emptied, operations missing from the element take their defaults, and the custom
             // sample is dropped with depth 0.
             const Harmonics& h = g.GetHarmonics();
             EXPECT_EQ(h.Count, 7);
             EXPECT_EQ(h.Magnitudes[3], 0.5f);
             EXPECT_TRUE(h.SampleFilePath.IsEmpty()) << "the path is emptied on every load";
             EXPECT_TRUE(h.LoadedSample.IsEmpty());
             EXPECT_TRUE(h.PeriodSample.IsEmpty());
             EXPECT_EQ(g.GetOperations().Phase, 0.0) << "absent operations take their defaults";
             EXPECT_FALSE(g.GetHasCustomSample());
             EXPECT_EQ(g.GetCustomSampleDepth(), 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh generator, so the changes from one case never carry into
        // the next.
        MSignalGenerator g;
        if (c.before)
            c.before(g);
        Load(g, c.document);
        c.check(g);
    }
}

// A load that fails takes nothing over: every setting, the sample buffers and Output stay.
TEST(MSignalGeneratorXML, FailedLoadLeavesTheGenerator)
{
    const std::vector<uint8_t> hundred(100, 7);
    struct Case {
        const char* name;
        bool harmonics;
        std::string document;
        const char* message;
    };
    // Each document throws partway through. A custom sample of 100 bytes is not the N * 4 bytes a
    // period needs, and the Item1 and Y2 sub-items have no value. The first document sets many
    // settings before its failing element, so any change applied before the throw would show.
    const Case cases[] = {
        {"custom sample of 100 bytes", false,
         "<Generator value=\"9.5\" Smoothness=\"0.7\" EnvelopeDepth=\"0.6\" Normalize=\"0\"><Envelope/>"
         "<Step StepItemCount=\"4\" Item0=\"0.1\"/><Operations Phase=\"0.5\"><Transform/></Operations>"
         "<CustomSample Depth=\"0.9\">"
             + CompressedText(hundred.data(), 100) + "</CustomSample></Generator>",
         "Value doesn't have correct format."},
        {"Item sub-item without value", false,
         "<Generator value=\"2\" EnvelopeDepth=\"0.6\"><Step StepItemCount=\"3\"><Item1/></Step></Generator>",
         "Could not find required attribute (value)."},
        {"Y sub-item without value", true,
         "<Generator Mode=\"Harmonics\"><Harmonics Count=\"3\" X0=\"0.1\"><Y2/></Harmonics></Generator>",
         "Could not find required attribute (value)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSignalGenerator g;
        // Settings are set in both sample buffers and across the harmonics fields, so any change
        // made by the failed load shows up below.
        g.SetShape(3.5, 1.0, 1.0);
        g.GetSmoothness() = 0.1;
        SetChirpCustomSample(g);
        g.GetOperations().Skew = 0.2;
        Harmonics& h = g.GetHarmonics();
        h.Count = 6;
        h.Magnitudes[2] = 0.3f;
        h.SampleFilePath = "/kept.wav";
        h.LoadedSample.SetFormat(1, 50, 44100);
        h.PeriodSample.SetFormat(1, N, 44100);
        h.AnalysisMessage = "kept";
        g.GetMode() = c.harmonics ? MSignalGenerator::Harmonics : MSignalGenerator::Normal;
        g.Regenerate();
        // The snapshot is taken both as stored XML and as raw buffers, including all 256 magnitude
        // slots, because the XML holds only Count of them.
        const std::string before = Store(g);
        const std::vector<float> output(g.GetOutput(), g.GetOutput() + N + 2);
        const std::vector<float> custom(g.GetCustomSample(), g.GetCustomSample() + N);
        const std::vector<float> magnitudes(h.Magnitudes, h.Magnitudes + 256);

        MMemoryStream stream(c.document.data(), int32_t(c.document.size()));
        MXMLItem root;
        ASSERT_TRUE(root.LoadFromStream(stream));
        // LoadXML must throw, and the message must be the expected one.
        EXPECT_EQ(test::ExceptionMessage([&] { g.LoadXML(root); }), c.message);

        // After the failure the generator stores the same document as before, and its buffers,
        // path, sample lengths and analysis message are unchanged.
        EXPECT_EQ(Store(g), before);
        EXPECT_TRUE(SameFloats(g.GetOutput(), output.data(), N + 2)) << "Output matches the settings";
        EXPECT_TRUE(SameFloats(g.GetCustomSample(), custom.data(), N));
        EXPECT_TRUE(SameFloats(h.Magnitudes, magnitudes.data(), 256));
        EXPECT_EQ(g.GetShapePosition(), 3.5);
        EXPECT_EQ(g.GetSmoothness(), 0.1);
        EXPECT_EQ(g.GetOperations().Skew, 0.2);
        EXPECT_EQ(h.Count, 6);
        EXPECT_EQ(h.SampleFilePath.ToUTF8(), "/kept.wav");
        EXPECT_EQ(h.LoadedSample.GetLength(), 50);
        EXPECT_EQ(h.PeriodSample.GetLength(), N);
        EXPECT_EQ(h.AnalysisMessage.ToUTF8(), "kept");
    }
}
