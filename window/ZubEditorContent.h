#pragma once

#include "ExternalFileDrag.h"
#include "TuneSlider.h"
#include "engine/ZubAudioProcessor.h"
#include "kit/GrainTexture.h"
#include "kit/ORVLookAndFeel.h"
#include "kit/Palette.h"
#include "kit/PresetBrowserPopup.h"
#include "kit/SegmentedMeter.h"
#include "kit/SettingsPanel.h"
#include "kit/WaveformDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

// The instrument panel: a fixed 400 x 710 component holding every widget of the window. It binds
// the controls to the engine's parameters, routes every kick change through one hidden selector,
// and runs the window's 33 ms timer. The editor scales it as a whole.
class ZubEditorContent : public juce::Component,
                         public juce::FileDragAndDropTarget,
                         public juce::TooltipClient,
                         public juce::Timer
{
public:
    using ValueText = std::function<juce::String(double)>;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    static constexpr int panelWidth = 400;
    static constexpr int panelHeight = 710;

    // One rotary control with its caption above and its value text below.
    struct Knob
    {
        juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};
        juce::Label caption;
        juce::Label valueLabel;
        std::unique_ptr<SliderAttachment> attachment;
    };

    // An invisible click target; a press released outside it does nothing. It lies over painted
    // parts of the panel, so its tooltip is whatever tooltipSource answers.
    class ClickCatcher : public juce::Component, public juce::TooltipClient
    {
    public:
        std::function<void(const juce::MouseEvent&)> onClick;
        std::function<void(bool)> onHover;
        std::function<juce::String()> tooltipSource;

        juce::String getTooltip() override;

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
    };

    // Randomise (0), undo (1), redo (2) and compare (3) in the header.
    class HeaderIconButton : public juce::Button
    {
    public:
        enum Icon
        {
            randomiseIcon = 0,
            undoIcon = 1,
            redoIcon = 2,
            compareIcon = 3
        };

        explicit HeaderIconButton(int iconToDraw);

        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

        int icon;
    };

    // Opens and closes the settings panel.
    class GearButton : public juce::Button
    {
    public:
        GearButton();

        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // A faint grain over every other child; lets every mouse event through.
    class GrainOverlay : public juce::Component
    {
    public:
        explicit GrainOverlay(juce::Image grain);

        void paint(juce::Graphics& g) override;

        juce::Image image;

    private:
        juce::Image stretched;
    };

    explicit ZubEditorContent(ZubAudioProcessor& processorToUse);
    ~ZubEditorContent() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Takes orv::darkMode as this window's theme and re-colours the panel and its kit components.
    void applyTheme();

    // Controls.
    Knob* makeKnob(const juce::String& parameterId, const juce::String& captionText, ValueText valueText);
    void updateKnobValueText(Knob& knob, const ValueText& valueText);
    void updateTuneText();
    void updateOutputText();

    // Kick selection: every kick change made in the window goes through selectKick.
    void rebuildKickList();
    void selectKick(const juce::File& kick);
    void loadChosenKick();
    void stepKick(int delta);
    void syncToCurrentKick();
    void refreshFavouriteStar();
    void toggleFavourite();
    void toggleKickBrowser();
    juce::String getKickDisplayName(const juce::File& kick) const;
    void refreshWaveform();
    void refreshUndoRedoButtons();

    // Painting.
    void drawArrow(juce::Graphics& g, juce::Rectangle<int> area, bool pointsLeft, bool hovered, bool enabled);
    void drawScrew(juce::Graphics& g, juce::Point<float> centre, float diameter);
    void drawTitle(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font& font, juce::Colour colour, float angleDegrees);

    // True once a millisecond counter reading lies past the deadline, also across a counter wrap.
    static bool hasPassed(juce::uint32 now, juce::uint32 deadline);

    // Kick management: files dropped on the panel are imported to the top of User Kicks, files
    // picked with the browser's add button into the folder it shows.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void addKicks(const juce::StringArray& paths, const juce::String& folder);
    void chooseKicksToAdd(const juce::String& folder);
    void addChosenKicks(const juce::Array<juce::URL>& results, const juce::String& folder);
    void removeKick(const juce::File& kick);
    void moveKickToFolder(const juce::File& kick, const juce::String& folder);
    void createKickFolder(const juce::String& folder);
    void deleteKickFolder(const juce::String& folder);
    void postStatus(const juce::String& text);
    static juce::String getKickFilePattern();

    // Keyboard, pointer, tooltips and drag-out.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    juce::String getTooltip() override;
    juce::String getTooltipAt(juce::Point<int> position) const;
    void dragOutProcessedKick();

    // Starts the desktop's drag of an exported file; replaceable so a test can watch it.
    std::function<bool(const juce::File&)> startExternalDrag = ExternalFileDrag::start;

    std::function<void(float)> onUiScaleChanged;
    std::function<void(bool)> onDarkModeChanged;
    std::function<void(bool)> onShowTooltipsChanged;
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool isDragHovering = false;
    juce::String statusMessage;
    juce::uint32 statusExpiryMs = 0;
    // This window's theme: orv::darkMode as the window was built or last switched. The process-wide
    // flag is set to it before anything of this window paints.
    bool darkTheme = orv::darkMode;
    orv::ORVLookAndFeel lookAndFeel;
    ZubAudioProcessor& processor;
    orv::GrainTexture background;
    juce::ComboBox kickSelector;
    juce::Label kickNameLabel;
    ClickCatcher browseArea;
    juce::Rectangle<int> previousArrowBounds;
    juce::Rectangle<int> nextArrowBounds;
    int pressedArrow = 0;
    std::map<int, juce::String> kickFilesById;
    ClickCatcher favouriteStar;
    bool isFavourite = false;
    bool favouriteStarHovered = false;
    orv::PresetBrowserPopup kickBrowser;
    bool previousArrowHovered = false;
    bool nextArrowHovered = false;
    juce::OwnedArray<Knob> knobs;
    orv::WaveformDisplay waveform;
    bool waveformFlashing = false;
    TuneSlider tuneSlider;
    std::unique_ptr<SliderAttachment> tuneAttachment;
    juce::Label tuneValueLabel;
    juce::Slider outputSlider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    std::unique_ptr<SliderAttachment> outputAttachment;
    juce::Label outputValueLabel;
    orv::SegmentedMeter outputMeter;
    HeaderIconButton randomiseButton{HeaderIconButton::randomiseIcon};
    HeaderIconButton undoButton{HeaderIconButton::undoIcon};
    HeaderIconButton redoButton{HeaderIconButton::redoIcon};
    HeaderIconButton compareButton{HeaderIconButton::compareIcon};
    bool undoEnabled = false;
    bool redoEnabled = false;
    GearButton gearButton;
    orv::SettingsPanel settingsPanel;
    GrainOverlay grainOverlay;

private:
    bool isLoadedKick(const juce::File& kick) const;
    juce::File loadedKickFile() const;
    KeyResult transposedKey() const;
    void setFavourite(const juce::String& id, bool favourite);
    juce::String detectedKeyTooltip() const;
    void setUpTooltips();

    // The title's glyph outline, filled and stroked, laid out again only when its inputs change.
    struct TitleShape
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Font font;
        float angleDegrees = 0.0f;
        juce::Path fill;
        juce::Path stroke;
    };

    void setUpKnobs();
    void setUpTuneAndOutput();
    void setUpHeader();
    void installBrowserCallbacks();
    void installSettingsCallbacks();
    void colourKnob(Knob& knob);
    void colourOutputSlider();
    void paintNameBox(juce::Graphics& g);
    void paintTuneRuler(juce::Graphics& g);
    void paintOutputPanel(juce::Graphics& g);
    int findKickId(const juce::File& kick) const;
    void showSelectedKickName();

    TitleShape titleShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZubEditorContent)
};
