#!/usr/bin/env python3
"""Writes the shipped toolbar documents of the viewer and of the workspace from the
button table (buttons.txt) and the picture identifiers of artpack (buttons.pict):
ConfigID_Viewer.xml, ConfigID_Workspace.xml, LangFR.xml (UTF-8), LangEN.xml (UTF-16),
ToolBar_Viewer.xml (mono-screen) and ToolBar_Workspace.xml (mono-screen).
Run it after changing either table: python3 make_documents.py"""
import os
import re
from xml.sax.saxutils import quoteattr, escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# ---- Inputs -------------------------------------------------------------------------

buttons = []  # dicts in table order
for line in open(os.path.join(HERE, 'buttons.txt'), encoding='utf-8'):
    line = line.rstrip('\n')
    if not line or line.startswith('#'):
        continue
    name, vid, wsid, action, fr, en, text_fr, text_en = line.split('|')
    buttons.append(dict(name=name, vid=vid, wsid=wsid, action=action, fr=fr, en=en,
                        text_fr=text_fr, text_en=text_en, tab=bool(text_fr)))
by_name = {b['name']: b for b in buttons}

images = {}
for line in open(os.path.join(ROOT, 'artpack', 'images', 'buttons.pict'), encoding='utf-8'):
    m = re.match(r'^pict (\d+) (\d+) (.*?) \|', line)
    if m:
        images[m.group(3)] = (int(m.group(1)), int(m.group(2)))


def image_ids(b):
    return images['SECTION_TAB' if b['tab'] else b['name']]


for b in buttons:
    assert b['tab'] or b['name'] in images, 'no picture for ' + b['name']

# ---- Identifier documents ----------------------------------------------------------------

BACKGROUNDS = ('    <ButtonNorm><ImageBig ID="12009"/><ImageSmall ID="12017"/></ButtonNorm>\n'
               '    <ButtonPushed><ImageBig ID="12011"/><ImageSmall ID="12019"/></ButtonPushed>\n'
               '    <ButtonFocused><ImageBig ID="12010"/><ImageSmall ID="12018"/></ButtonFocused>\n'
               '    <OngletNorm ID="12100"/>\n    <OngletFocused ID="12102"/>\n    <OngletPushed ID="12101"/>\n')

VIEWER_SLIDERS = [('Cine Slider Vitesse Lecture', 1229), ('Image Slider', 1200),
                  ('Slider Rehaussement contraste', 16082), ('Red Level Slider', 16271),
                  ('Green Level Slider', 16272), ('Blue Level Slider', 16273),
                  ('ACTION_WINDOWING_WIDTH', 16256), ('ACTION_WINDOWING_LEVEL', 16257),
                  ('Slider Sensibilite masses CAD', 16286), ('Slider Sensibilite micros CAD', 16296)]
SHARED_STATICS = ['Hanging_Protocols_text1', 'Hanging_Protocols_text2', 'Study_text', 'Series_text',
                  'Page_text', 'Cine_text', 'Image_text', 'Layout_series_text', 'Layout_images_text',
                  'Annotations_text', 'Shutter_text', 'Zoom_text', 'Windowing_preset_text',
                  'Configuration_text', 'Export_text', 'Static4', 'Static5', 'Static6', 'Static7',
                  'Static8', 'Static9']
VIEWER_STATICS = [(n, 16223) for n in SHARED_STATICS] + [
    ('Cine Texte Vitesse', 1071), ('Mesures Edition Title Text', 10201),
    ('Mesures Annotations Title Text', 10202), ('Mesures Mesures Title Text', 10203),
    ('Decoupage Images Title Text', 10204), ('Decoupage Series Title Text', 10205),
    ('Decoupage Synchro Title Text', 10206), ('Numero Image', 16075),
    ('Rehaussement constraste Text', 16083), ('Sensibilite CAD pour les masses', 16287),
    ('Sensibilite CAD pour les micros', 16297), ('Cardio VG Diastole Text', 16143),
    ('Cardio VG Systole Text', 16144), ('Cardio VG Systole Resultats', 16145), ('HP Description', 16157),
    ('HP Sequence Description', 16158), ('Prefenetres', 16199), ('Red Label', 16274),
    ('Green Label', 16275), ('Blue Label', 16276), ('Red Value', 16277), ('Green Value', 16278),
    ('Blue Value', 16279), ('TEXT_WINDOWING_WIDTH', 16254), ('TEXT_WINDOWING_LEVEL', 16255)]

# The workspace's buttons in the order of its identifier document (automatic identifiers
# are handed out in this order).
WS_ORDER = """ACTION_DISTANCE ACTION_ANGLE ACTION_ARROW ACTION_TEXT ACTION_HU_VALUE ACTION_ZOOM ACTION_PAN
ACTION_NEUTRAL ACTION_SCROLL ACTION_WINDOWING ACTION_ROTATION_3D ACTION_ARROW_TEXT ACTION_VOI_FREEHAND_KEEP
ACTION_VOI_RECTANGLE_KEEP ACTION_VOI_FREEHAND_REMOVE ACTION_VOI_RECTANGLE_REMOVE ACTION_RECIST_MANUAL
ACTION_RECIST_CONTOUR ACTION_RESET ACTION_LAUNCH_DICTATION ACTION_AXIAL_INFERIOR ACTION_AXIAL_SUPERIOR
ACTION_SAGITTAL_LEFT ACTION_SAGITTAL_RIGHT ACTION_CORONAL_ANTERIOR ACTION_CORONAL_POSTERIOR ACTION_ROTATION_Z
ACTION_ROTATION_X ACTION_ROTATION_Y ACTION_LANDMARK ACTION_CURVE ACTION_FIT_IMAGE_TO_WINDOW
ACTION_CONTRAST_INVERSION ACTION_ERASE_MEASUREMENTS ACTION_RESET_ORIENTATION ACTION_SAVE_STATE
ACTION_RESTORE_STATE ACTION_MIP ACTION_MOY ACTION_MINIP ACTION_3D_MIP ACTION_3D_SUM ACTION_3D_VOLR
ACTION_REMOVE_BONES ACTION_RESET_VOI ACTION_UNDO_VOI ACTION_LIGHT ACTION_PROTOCOLES_DISPLAY
ACTION_RESET_PROTOCOLE ACTION_RESET_LANDMARK ACTION_CORRECT_CONTOUR ACTION_CLIPPING_TO_VOI ACTION_ADD_STENOSIS
ACTION_PARAAXIAL ACTION_PARACORONAL ACTION_PARASAGITTAL ACTION_SYNCHRO_MANUAL ACTION_SYNCHRO_AUTO
ACTION_FIT_TO_CURVE ACTION_FIT_ALL ACTION_SHOW_HIDE_OVERLAY ACTION_SWITCH_ILIAC ACTION_CLIPPING_SPHERE
ACTION_CLIPPING_PLANE ACTION_DISPLAY_REF_LINES_MPR ACTION_TRIVIAL_SYNCHRO ACTION_DESYNCHRO ACTION_EXIT
ACTION_HELP ACTION_FILM_COMPOSER ACTION_SECTION_TEST1 ACTION_SECTION_TEST2 ACTION_SECTION_BUTTONS_TO_ADD
ACTION_SECTION_CURVILIGNE ACTION_SECTION_BUTTONS_TO_ADD2 ACTION_SECTION_BUTTONS_TO_ADD3
ACTION_SECTION_BUTTONS_TO_ADD4 ACTION_SECTION_TORVALE ACTION_ADD_TO_FILM_COMPOSER ACTION_VA_PREVIOUS_STEP
ACTION_VA_NEXT_STEP""".split() + ['Section Boutons supp', 'Section Option']


def button_item(b, ident, action):
    small, big = image_ids(b)
    attrs = 'name=%s ID="%s"' % (quoteattr(b['name']), ident)
    if action:
        attrs += ' actionType="%s"' % action
    return '    <Button %s><ImageBig ID="%d"/><ImageSmall ID="%d"/></Button>\n' % (attrs, big, small)


def simple(kind, name, ident, action=''):
    extra = ' actionType="%s"' % action if action else ''
    return '    <%s name=%s ID="%d"%s/>\n' % (kind, quoteattr(name), ident, extra)


def write(path, text, encoding='utf-8'):
    data = text.encode('utf-16-le') if encoding == 'utf-16' else text.encode('utf-8')
    if encoding == 'utf-16':
        data = b'\xff\xfe' + data
    with open(os.path.join(HERE, path), 'wb') as f:
        f.write(data)


def viewer_ids():
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<ConfigID>\n  <ToolBarsID>\n']
    for t in ('ToolBarViewer', 'ToolBarViewer Option', 'ToolBarViewer Padrail', 'ToolBarViewer cd',
              'ToolBarViewer Padrail Setup'):
        out.append('    <ToolBar name="%s" ID="10001" TemplateID="1793"/>\n' % t)
    out.append('  </ToolBarsID>\n  <ButtonsID ModuleRc="artpack.dll" RepRCBig="PNG128X128" '
               'RepRCSmall="PNG42X42">\n' + BACKGROUNDS)
    for b in buttons:
        if b['vid']:
            out.append(button_item(b, b['vid'], ''))
    out.append('  </ButtonsID>\n  <ButtonTextID/>\n  <SliderID>\n')
    out += [simple('Slider', n, i) for n, i in VIEWER_SLIDERS]
    out.append('  </SliderID>\n  <StaticTextID>\n')
    out += [simple('StaticText', n, i) for n, i in VIEWER_STATICS]
    out.append('  </StaticTextID>\n  <ComboBoxID>\n')
    out.append(simple('ComboBox', 'Prefenetres Prefenetres Combo', 1266))
    out.append('  </ComboBoxID>\n  <ListIconesID>\n')
    out.append(simple('ListIcones', 'liste series', 1424))
    out.append('  </ListIconesID>\n</ConfigID>\n')
    write('ConfigID_Viewer.xml', ''.join(out))


def workspace_ids():
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<ConfigID>\n  <IdAutoRange begin="49999" end="51000"/>\n',
           '  <ToolBarsID>\n    <ToolBar name="ToolBarViewer" ID="10001" TemplateID="11009"/>\n  </ToolBarsID>\n',
           '  <ButtonsID ModuleRc="artpack.dll" RepRCBig="PNG128X128" RepRCSmall="PNG42X42">\n', BACKGROUNDS]
    assert len(WS_ORDER) == 83 and len(set(WS_ORDER)) == 83
    for n in WS_ORDER:
        b = by_name[n]
        assert b['wsid'] != '', n
        out.append(button_item(b, b['wsid'], b['action']))
    out.append('  </ButtonsID>\n  <ButtonTextID/>\n  <SliderID>\n')
    out += [simple('Slider', 'ACTION_THICKNESS', 0, 'active'),
            simple('Slider', 'ACTION_SEGMENTATION_THRESHOLD', 0, 'global'),
            simple('Slider', 'ACTION_PANORAMIC_ROTATE', 0, 'global')]
    out.append('  </SliderID>\n  <StaticTextID>\n')
    out += [simple('StaticText', 'TEXT_THICKNESS', 13014), simple('StaticText', 'TEXT_CURRENT_STEP', 13015),
            simple('StaticText', 'TEXT_SEGMENTATION_THRESHOLD', 0), simple('StaticText', 'TEXT_PANORAMIC_ROTATE', 0)]
    out.append('  </StaticTextID>\n  <ComboBoxID/>\n  <ListIconesID/>\n</ConfigID>\n')
    write('ConfigID_Workspace.xml', ''.join(out))


# ---- Language documents ---------------------------------------------------------------

CONTAINER_TITLES = {  # container name: (French title, English title); None: no title
    'Navigation': ('Navigation', 'Navigation'), 'Sections': None, 'Outils': ('Outils', 'Tools'),
    'Cine': ('Ciné', 'Cine'), 'Fenetrage': ('Fenêtrage', 'Windowing'), 'Quitter': None,
    'Decoupage': ('Découpage', 'Layout'), 'Affichage': ('Affichage', 'Display'),
    'Annotations': ('Annotations', 'Annotations'), 'Mesures': ('Mesures', 'Measurements'),
    'Export': ('Export', 'Export'), 'Configuration': None,
}
STATIC_TEXTS = {  # name: (French, English)
    'Hanging_Protocols_text1': ('Protocole', 'Protocol'), 'Hanging_Protocols_text2': ('Séquence', 'Sequence'),
    'Study_text': ('Examen', 'Study'), 'Series_text': ('Série', 'Series'), 'Page_text': ('Page', 'Page'),
    'Cine_text': ('Ciné', 'Cine'), 'Image_text': ('Image', 'Image'),
    'Layout_series_text': ('Séries', 'Series'), 'Layout_images_text': ('Images', 'Images'),
    'Annotations_text': ('Annotations', 'Annotations'), 'Shutter_text': ('Caches', 'Shutters'),
    'Zoom_text': ('Zoom', 'Zoom'), 'Windowing_preset_text': ('Préréglages', 'Presets'),
    'Configuration_text': ('Configuration', 'Configuration'), 'Export_text': ('Export', 'Export'),
    'Mesures Edition Title Text': ('Édition', 'Editing'), 'Mesures Annotations Title Text': ('Annotations', 'Annotations'),
    'Mesures Mesures Title Text': ('Mesures', 'Measurements'), 'Decoupage Images Title Text': ('Images', 'Images'),
    'Decoupage Series Title Text': ('Séries', 'Series'), 'Decoupage Synchro Title Text': ('Synchro', 'Sync'),
    'Numero Image': ('Image ', 'Image '), 'Rehaussement constraste Text': ('Contraste', 'Contrast'),
    'Sensibilite CAD pour les masses': ('Masses', 'Masses'), 'Sensibilite CAD pour les micros': ('Micros', 'Micros'),
    'Cardio VG Diastole Text': ('Diastole', 'Diastole'), 'Cardio VG Systole Text': ('Systole', 'Systole'),
    'Cardio VG Systole Resultats': ('FE ', 'EF '), 'HP Description': ('Protocole : ', 'Protocol: '),
    'HP Sequence Description': ('Séquence : ', 'Sequence: '), 'Prefenetres': ('Préfenêtres', 'Presets'),
    'Red Label': ('Rouge', 'Red'), 'Green Label': ('Vert', 'Green'), 'Blue Label': ('Bleu', 'Blue'),
    'TEXT_WINDOWING_WIDTH': ('L : ', 'W: '), 'TEXT_WINDOWING_LEVEL': ('N : ', 'L: '),
    'TEXT_THICKNESS': ('Épaisseur ', 'Thickness '), 'TEXT_CURRENT_STEP': ('Étape ', 'Step '),
    'TEXT_SEGMENTATION_THRESHOLD': ('Seuil ', 'Threshold '), 'TEXT_PANORAMIC_ROTATE': ('Rotation ', 'Rotation '),
}
PRESETS = {'fr': ['Abdomen', 'Poumon', 'Os', 'Cerveau', 'Médiastin'],
           'en': ['Abdomen', 'Lung', 'Bone', 'Brain', 'Mediastinum']}


def language(lang):
    fr = lang == 'fr'
    enc = 'UTF-8' if fr else 'UTF-16'
    out = ['<?xml version="1.0" encoding="%s"?>\n<ConfigLanguage>\n  <ContainerLang>\n' % enc]
    for name, titles in CONTAINER_TITLES.items():
        if titles:
            out.append('    <Container name="%s"><title>%s</title></Container>\n'
                       % (name, escape(titles[0 if fr else 1])))
        else:
            out.append('    <Container name="%s"/>\n' % name)
    out.append('  </ContainerLang>\n  <ButtonLang>\n')
    for b in buttons:
        inner = b['text_fr'] if fr else b['text_en']
        body = '<ToolTip>%s</ToolTip>' % escape(b['fr'] if fr else b['en'])
        if inner:
            body += '<InnerText>%s</InnerText>' % escape(inner)
        out.append('    <Button name=%s>%s</Button>\n' % (quoteattr(b['name']), body))
    out.append('  </ButtonLang>\n  <ButtonTextLang/>\n  <StaticTextLang>\n')
    out.append('    <StaticText name="Cine Texte Vitesse"><InnerText Suffix="1"> im/s</InnerText></StaticText>\n')
    for name, texts in STATIC_TEXTS.items():
        out.append('    <StaticText name=%s><InnerText>%s</InnerText></StaticText>\n'
                   % (quoteattr(name), escape(texts[0 if fr else 1])))
    out.append('  </StaticTextLang>\n  <ComboBoxLang>\n    <ComboBox name="Prefenetres Prefenetres Combo">')
    out += ['<InnerText>%s</InnerText>' % escape(p) for p in PRESETS[lang]]
    out.append('<ToolTip FontName="Verdana" FontSize="10">%s</ToolTip></ComboBox>\n  </ComboBoxLang>\n'
               % ('Préréglages de fenêtrage' if fr else 'Windowing presets'))
    out.append('  <SliderLang/>\n</ConfigLanguage>\n')
    write('LangFR.xml' if fr else 'LangEN.xml', ''.join(out), 'utf-8' if fr else 'utf-16')


# ---- Layout documents -----------------------------------------------------------------

def style(bg=(33, 33, 33), combo=(33, 33, 33), separators=((64, 64, 64), (0, 0, 0)), alpha='0.8', grey='0',
          font=10):
    """The toolbar's style children; None leaves an element out."""
    def colour(tag, c):
        return '  <%s colorR="%d" colorG="%d" colorB="%d"/>\n' % ((tag,) + tuple(c))
    out = '  <FontDefault FontName="Verdana" FontSize="%d"/>\n' % font
    out += colour('BackGroundColor', bg) + '  <SelectedColor colorR="79" colorG="96" colorB="120"/>\n'
    out += colour('SelectedColorCombo', combo) + '  <TextColor colorR="200" colorG="200" colorB="200"/>\n'
    if separators:
        out += colour('ColorVerticalSeparator', separators[0]) + colour('ColorHorizontalSeparator', separators[1])
    if alpha is not None:
        out += '  <ButtonNormalAlpha>%s</ButtonNormalAlpha>\n' % alpha
    if grey is not None:
        out += '  <EnableButtonNormalBlackAndWhite>%s</EnableButtonNormalBlackAndWhite>\n' % grey
    return out


def container(name, rect, rows, cols, controls, indent='  ', mode=None, border=1, gap=3):
    x, y, w, h = rect
    attrs = 'name="%s" borderSize="%d" NbRows="%d" NbColumns="%d" marge="%d"' % (name, border, rows, cols, gap)
    if mode:
        attrs += ' ModePosControls="%s"' % mode
    out = ['%s<Container %s>\n' % (indent, attrs),
           '%s  <Rect widthPercent="%d" heightPercent="%d" posXRelativPercent="%d" posYRelativPercent="%d"/>\n'
           % (indent, w, h, x, y)]
    for c in controls:
        out.append(indent + '  ' + c + '\n')
    out.append('%s</Container>\n' % indent)
    return ''.join(out)


def grid_buttons(names, cols, start_row=0):
    out = []
    for i, n in enumerate(names):
        assert n in by_name, n
        out.append('<Button name=%s Row="%d" Column="%d"/>' % (quoteattr(n), start_row + i // cols, i % cols))
    return out


def tab_buttons(tabs, group, cols):
    out = []
    for i, (button, section) in enumerate(tabs):
        out.append('<Button name=%s Row="%d" Column="%d" Onglet="true" PictureStretch="true"><SectionControl group="%s" section="%s"/>'
                   '</Button>' % (quoteattr(button), i // cols, i % cols, group, section))
    return out


VIEWER_SECTIONS = [  # section, tab button, buttons of the section (two rows)
    ('Layout', 'Section Layout', ['Decoupage Images 1C1L', 'Decoupage Images 1C2L', 'Decoupage Images 2C1L',
                                  'Decoupage Images 2C2L', 'Decoupage Images 3C3L', 'Decoupage Images 4C3L',
                                  'Decoupage Series 1C1L', 'Decoupage Series 2C1L', 'Decoupage Series 2C2L',
                                  'Decoupage Series 3C2L', 'Decoupage Synchro Series', 'Decoupage Synchro Images']),
    ('Layout2', 'Section Layout2', ['Decoupage Images 4C1L', 'Decoupage Images 2C3L', 'Decoupage Images 2C4L',
                                    'Decoupage Images 3C2L', 'Decoupage Images 4C2L', 'Decoupage Images 5C4L',
                                    'Decoupage Series 1C2L', 'Decoupage Series 3C1L', 'Decoupage Series 4C2L',
                                    'Decoupage Series 4C3L', 'Decoupage Series 6C2L', 'Decoupage Series 8C2L']),
    ('ZoomPan', 'Section ZoomPan', ['ACTION_ZOOM', 'ACTION_PAN', 'Affichage Loupe', 'Affichage Zoom Rectangle',
                                    'Affichage 1:1', 'ACTION_FIT_IMAGE_TO_WINDOW', 'Truesize', 'SynchroZoom',
                                    'SynchroLoupe', 'LoupeInversee']),
    ('Windowing', 'Section Windowing', ['ACTION_WINDOWING', 'ACTION_CONTRAST_INVERSION', 'SynchroFenetrage',
                                        'Prefenetres Configurer Button']),
    ('Affichage', 'Section Affichage', ['Affichage Miroir Vertical', 'Affichage Miroir Horizontal',
                                        'Affichage Rotation 90', 'Affichage Rotation M90',
                                        'Affichage Inversion Ordre Image', 'Affichage Afficher Lignes Ref',
                                        'ACTION_SHOW_HIDE_OVERLAY', 'Affichage Afficher Liste Icons',
                                        'ShowReferencePoint', 'WYSIWYG_MODE']),
    ('Annotations', 'Section Annotations', ['ACTION_TEXT', 'ACTION_ARROW', 'ACTION_ARROW_TEXT',
                                            'ACTION_ERASE_MEASUREMENTS', 'KO', 'GSPS']),
    ('Mesures', 'Section Mesure', ['ACTION_DISTANCE', 'ACTION_ANGLE', 'ACTION_HU_VALUE', 'Mesures Mesures Rectangle',
                                   'Mesures Mesures Ellipse', 'Mesures Caliper', 'Mesures Step', 'DISTANCE_RATIO',
                                   'DISTANCE_POINT_TO_RIGHT', 'GONOMETRY', 'Mesures Angle Foot',
                                   'Mesures Angle Vertebrae']),
    ('Caches', 'Section Caches', ['Mesures Interior Shutter', 'Mesures Exterior Shutter',
                                  'Interior Rectangular Shutter', 'Exterior Rectangular Shutter',
                                  'Interior Circular Shutter', 'Exterior Circular Shutter', 'Mesures Delete Shutter']),
    ('Cine', 'Section Cine', ['Cine Arriere', 'Cine Arret', 'Cine Avant', 'Cine Image Prec', 'Cine Image Suiv',
                              'Cine Boucle', 'Cine moins', 'Cine plus', 'Cine Reset Control Vitesse',
                              'Loop Sequences']),
    ('Tomography', 'Section Tomography', ['Ctrl standard MIP ou MPR', 'Ctrl standard MIP ou MPR en mode comparaison',
                                          'ACTION_RECIST_MANUAL', 'ACTION_RECIST_CONTOUR', 'ACTION_SCROLL']),
    ('Export', 'Section Export', ['ACTION_FILM_COMPOSER', 'ACTION_ADD_TO_FILM_COMPOSER', 'Export Avi', 'KO Export',
                                  'Ctrl standard Telecharger Image Dicom', 'Compte Rendu', 'Reject For Quality',
                                  'Reject For Security']),
    ('Configuration', 'Section Configuration', ['Configuration Preferences', 'Configuration Config Reprographe',
                                                'Configuration Config Transferts', 'Configuration Ecran control',
                                                'Configuration Serveurs KOLT4 Distants', 'Info Version', 'Aide',
                                                'LOGO']),
    ('Calibration', 'Section Calibration', ['Cardio Calibration', 'Calibration Sphere', 'Calibration Grid',
                                            'Calibration Catheter', 'Calibration Size and Weight',
                                            'Valid Calibration']),
]
ADAPTABLE = [  # modality, section name, buttons
    ('XA', 'XA', ['Cardio Stenose', 'Cardio VG', 'Cardio Stenose StenoseDef', 'Cardio Stenose Target',
                  'Cardio Stenose Analyse', 'Cardio VG Auto', 'Cardio VG Analyse', 'Wall Motion']),
    ('US', 'US', ['Cine Avant', 'Cine Arret', 'Loop Sequences']),
    ('CT', 'CT', ['ACTION_RECIST_MANUAL', 'ACTION_RECIST_CONTOUR', 'Ctrl standard MIP ou MPR']),
    ('MR', 'MR', ['Ctrl standard MIP ou MPR', 'Affichage Afficher Lignes Ref', 'ACTION_RECIST_MANUAL']),
    ('CR', 'CR', ['GONOMETRY', 'Mesures Angle Vertebrae', 'Mesures Angle Foot']),
    ('DX', 'DR', ['GONOMETRY', 'Mesures Angle Vertebrae', 'DISTANCE_RATIO']),
    ('MG', 'MG', ['Mammo_CC', 'Mammo_ML', 'Mammo_MLO', 'CAD', 'ActivateHP', 'NextHPSequence']),
    ('XC', 'XC', ['ACTION_CONTRAST_INVERSION', 'Affichage Miroir Horizontal']),
    ('*', 'Autre', ['KO', 'GSPS', 'ACTION_SHOW_HIDE_OVERLAY']),
]


NAVIGATION_SECTION = ('Navigation', 'Section Navigation', [
    'Ctrl standard Page prec', 'Ctrl standard Page suiv', 'Ctrl standard Serie prec', 'Ctrl standard Serie suiv',
    'Ctrl standard Examen prec', 'Ctrl standard Examen suiv', 'Ctrl standard Syncho deplacement', 'Study Update',
    'Ctrl standard Explorateur Dicom', 'Affichage Afficher Liste Icons'])
HP_CONTROLS = ['<Button name="ActivateHP" Row="0" Column="0"/>', '<Button name="PreviousHPSequence" Row="0" Column="1"/>',
               '<Button name="NextHPSequence" Row="0" Column="2"/>', '<Button name="PreviousHPStep" Row="1" Column="1"/>',
               '<Button name="NextHPStep" Row="1" Column="2"/>',
               '<StaticText name="HP Description" Row="2" Column="0" ColSpan="3"/>']


def sections_named(names):
    table = {s[0]: s for s in VIEWER_SECTIONS + [NAVIGATION_SECTION]}
    return [table[n] for n in names]


def windowing_controls():
    return ['<StaticText name="TEXT_WINDOWING_WIDTH" Row="0" Column="0"/>',
            '<Slider name="ACTION_WINDOWING_WIDTH" Row="0" Column="1" ColSpan="2" RangeMin="1" RangeMax="4096" '
            'TicFreq="256" LineSize="1" PageSize="64"/>',
            '<StaticText name="TEXT_WINDOWING_LEVEL" Row="1" Column="0"/>',
            '<Slider name="ACTION_WINDOWING_LEVEL" Row="1" Column="1" ColSpan="2" RangeMin="-1024" RangeMax="3072" '
            'TicFreq="256" LineSize="1" PageSize="64"/>',
            '<ComboBox name="Prefenetres Prefenetres Combo" Row="2" Column="0" ColSpan="3"/>']


def cine_controls():
    return ['<StaticText name="Cine Texte Vitesse" Row="0" Column="0" ColSpan="2"/>',
            '<Slider name="Cine Slider Vitesse Lecture" Row="1" Column="0" ColSpan="2" RangeMin="1" RangeMax="60" '
            'TicFreq="5" LineSize="1" PageSize="5"/>',
            '<Slider name="Image Slider" Row="2" Column="0" ColSpan="2" RangeMin="0" RangeMax="100" '
            'TicFreq="10" LineSize="1" PageSize="10"/>']


def adaptable(name, criteria, rect, rows, cols, indent='  '):
    """A SectionAdaptable; criteria: (modality or None, section name, buttons)."""
    out = ['%s<SectionAdaptable name="%s">\n' % (indent, name)]
    for modality, section, names in criteria:
        out.append('%s  <SectionCriterion name="Image" DefaultSection="%s">\n%s    <section name="%s">\n'
                   % (indent, section, indent, section))
        out.append(container('Configuration', rect, rows, cols, grid_buttons(names, cols), indent=indent + '      ',
                             mode='Center', gap=1))
        if modality is not None:
            out.append('%s      <Criterion name="Image"><TagDicom group="0008" element="0060">%s</TagDicom>'
                       '</Criterion>\n' % (indent, modality))
        out.append('%s    </section>\n%s  </SectionCriterion>\n' % (indent, indent))
    out.append('%s</SectionAdaptable>\n' % indent)
    return ''.join(out)


# The container of a section whose name is not itself a container's: the windowing section
# is headed by the windowing container's title, the layout sections by the layout's.
SECTION_CONTAINERS = {'Windowing': 'Fenetrage'}


def section_group(name, default, sections, rect, rows, cols, tab=None, extras=None):
    """extras: section name -> controls placed after its buttons."""
    out = ['  <SectionGroup name="%s"%s>\n' % (name, ' DefaultSection="%s"' % default if default else '')]
    for section, _, names in sections:
        out.append('    <section name="%s">\n' % section)
        out.append(container(SECTION_CONTAINERS.get(section, section if section in CONTAINER_TITLES else 'Decoupage'),
                             rect, rows, cols,
                             grid_buttons(names, cols) + (extras or {}).get(section, []), indent='      ',
                             mode='LeftAligned'))
        out.append('    </section>\n')
    out.append('  </SectionGroup>\n')
    return ''.join(out)


OPTION_BUTTONS = ['Cardio Calibration', 'Calibration Catheter', 'Cardio Care Export']


def viewer_layout(file, kind, height, sections, option, top, style_text, default='Layout', adaptive=ADAPTABLE,
                  extras=None):
    """A viewer toolbar: top-level containers, one section group, the adaptable sections."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<ToolBar name="ToolBarViewer"%s height="%d" width="200" posDocking="bottom" marge="0">\n'
           % (' type="%s"' % kind if kind else '', height), style_text]
    tabs = [(s[1], s[0]) for s in sections]
    x = 0
    for name, width, rows, cols, controls in top:
        if name == 'Sections':
            controls = tab_buttons(tabs, 'StandardSection', cols)
        if name == 'SECTIONS':  # the place of the section group and the adaptable sections
            section_x, section_width = x, width
        else:
            out.append(container(name, (x, 0, width, 100), rows, cols, controls, gap=2 if rows > 2 else 3))
        x += width
    assert x == 100, file
    # The section group takes what the adaptable sections (10 %) and the options (4 %) leave.
    group_width = section_width - 14
    out.append(section_group('StandardSection', default, sections, (section_x, 0, group_width, 100), 2, 6,
                             extras=extras))
    if option is not None:
        out.append(adaptable('Option', [(m, 'Option ' + (m or 'toutes'), OPTION_BUTTONS) for m in option],
                             (section_x + group_width + 10, 0, 4, 100), 3, 1))
    out.append(adaptable('ImageAdaptable', adaptive, (section_x + group_width, 0, 10, 100), 2, 4))
    out.append('</ToolBar>\n')
    write(file, ''.join(out))


def viewer_top(tabs_rows=4, tab_cols=4, extra=None, windowing=True):
    # Four wide tabs a row on 21 % of the bar leave room for the longest French tab texts.
    top = [('Quitter', 4, 1, 1, grid_buttons(['Quitter'], 1)),
           ('Navigation', 12, 2, 4, grid_buttons(
               ['Ctrl standard Page prec', 'Ctrl standard Serie prec', 'Ctrl standard Examen prec',
                'Ctrl standard Syncho deplacement', 'Ctrl standard Page suiv', 'Ctrl standard Serie suiv',
                'Ctrl standard Examen suiv', 'Ctrl standard Explorateur Dicom'], 4)),
           ('Sections', 21, tabs_rows, tab_cols, None),
           ('SECTIONS', 35, 0, 0, None),
           ('Outils', 8, 2, 2, grid_buttons(['ACTION_NEUTRAL', 'ACTION_WINDOWING', 'ACTION_ZOOM', 'ACTION_PAN'], 2))]
    if windowing:
        top.append(('Fenetrage', 11, 3, 3, windowing_controls()))
    top.append(('Cine', 9 if windowing else 20, 3, 2, cine_controls()))
    if extra:
        # Room for the extra container is taken from the navigation.
        top[1] = ('Navigation', 12 - extra[1], 2, 4, top[1][4])
        top.insert(2, extra)
    return top


def viewer_layouts():
    all13 = ['Layout', 'Layout2', 'ZoomPan', 'Windowing', 'Affichage', 'Annotations', 'Mesures', 'Caches', 'Cine',
             'Tomography', 'Export', 'Configuration', 'Calibration']
    viewer_layout('ToolBar_Viewer.xml', 'replication', 102, sections_named(all13), ['XA'], viewer_top(), style())
    multi12 = ['ZoomPan', 'Affichage', 'Annotations', 'Tomography', 'Mesures', 'Cine', 'Export', 'Navigation',
               'Configuration', 'Layout', 'Layout2', 'Calibration']
    viewer_layout('ToolBar_Viewer_MultiScreen.xml', 'etendue', 102, sections_named(multi12), ['XA', 'MG'],
                  viewer_top(), style())
    viewer_layout('ToolBar_Viewer_Mammography.xml', 'etendue', 180, sections_named(all13), [None],
                  viewer_top(extra=('HP', 6, 3, 3, HP_CONTROLS)), style(alpha='0.9', grey='1', font=18))
    diffusion9 = ['Layout', 'ZoomPan', 'Windowing', 'Affichage', 'Annotations', 'Mesures', 'Cine', 'Export',
                  'Configuration']
    viewer_layout('ToolBar_Viewer_Diffusion.xml', 'replication', 104, sections_named(diffusion9), None,
                  viewer_top(tabs_rows=3, windowing=False),
                  style(bg=(92, 103, 104), separators=((75, 84, 84), (0, 0, 0)), alpha='1.0'),
                  # Without the windowing container the presets' combo box sits in the windowing section.
                  extras={'Windowing': ['<ComboBox name="Prefenetres Prefenetres Combo" Row="1" Column="0" ColSpan="4"/>']})


def small_toolbar(file, name, kind, height, width_px, marge, docking, style_text, containers, groups=''):
    """A toolbar of containers placed side by side (name, width %, rows, columns, buttons); on a
    toolbar docked left or right they are stacked, the percent giving their height."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<ToolBar name="%s"%s height="%d" width="%d" posDocking="%s" marge="%d">\n'
           % (name, ' type="%s"' % kind if kind else '', height, width_px, docking, marge), style_text]
    x = 0
    for cname, width, rows, cols, names in containers:
        if names is not None:
            rect = (0, x, 100, width) if docking in ('left', 'right') else (x, 0, width, 100)
            out.append(container(cname, rect, rows, cols,
                                 names if names and names[0].startswith('<') else grid_buttons(names, cols)))
        x += width
    assert x == 100, file
    out.append(groups)
    out.append('</ToolBar>\n')
    write(file, ''.join(out))


def other_viewer_toolbars():
    plain = style(combo=(66, 66, 66), separators=None, alpha=None, grey=None)
    images13 = [(n.replace('Layout', 'LayoutImages', 1) if n == 'Layout' else n, t, b)
                for n, t, b in sections_named(['Layout', 'Layout2', 'ZoomPan', 'Windowing', 'Affichage', 'Annotations',
                                                'Mesures', 'Caches', 'Cine', 'Tomography', 'Export', 'Configuration',
                                                'Calibration'])]
    images13[0] = ('LayoutImages', 'Section LayoutImages', images13[0][2])
    groups = section_group('StandardSection', 'LayoutImages', images13, (40, 0, 40, 100), 2, 6)
    groups += adaptable('ImageAdaptable', [a for a in ADAPTABLE if a[0] in ('XA', 'US', 'CT', 'MR', 'CR', 'MG', '*')],
                        (80, 0, 12, 100), 2, 4)
    groups += adaptable('Option', [(m, 'Option ' + m, OPTION_BUTTONS) for m in ('XA', 'CT', 'MG')],
                        (92, 0, 8, 100), 3, 1)
    small_toolbar('ToolBar_ViewerOption.xml', 'ToolBarViewer Option', 'replication', 100, 200, 3, 'bottom', plain, [
        ('Quitter', 6, 1, 1, ['Quitter']),
        ('Navigation', 14, 2, 4, ['Ctrl standard Page prec', 'Ctrl standard Serie prec', 'Ctrl standard Examen prec',
                                  'Study Update', 'Ctrl standard Page suiv', 'Ctrl standard Serie suiv',
                                  'Ctrl standard Examen suiv', 'Aide']),
        ('Sections', 20, 3, 5, tab_buttons([(t, n) for n, t, _ in images13], 'StandardSection', 5)),
        ('SECTIONS', 60, 0, 0, None)], groups)
    cd = [('Quitter', 9, 1, 1, ['Quitter']),
          ('Navigation', 9, 2, 1, ['Ctrl standard Serie prec', 'Ctrl standard Serie suiv']),
          ('Outils', 9, 2, 2, ['ACTION_NEUTRAL', 'ACTION_WINDOWING', 'ACTION_ZOOM', 'ACTION_PAN']),
          ('Decoupage', 9, 2, 1, ['Decoupage Series 1 CD', 'Decoupage Series 2 CD']),
          ('Affichage', 9, 2, 2, ['ACTION_FIT_IMAGE_TO_WINDOW', 'ACTION_CONTRAST_INVERSION', 'Affichage Rotation 90',
                                  'Affichage Miroir Horizontal']),
          ('Annotations', 9, 2, 2, ['ACTION_TEXT', 'ACTION_ARROW', 'ACTION_ERASE_MEASUREMENTS', 'ACTION_ARROW_TEXT']),
          ('Mesures', 9, 2, 2, ['ACTION_DISTANCE', 'ACTION_ANGLE', 'ACTION_HU_VALUE', 'Mesures Mesures Ellipse']),
          ('Cine', 9, 2, 2, ['Cine Arriere', 'Cine Arret', 'Cine Avant', 'Cine Boucle']),
          ('Export', 9, 2, 1, ['ACTION_FILM_COMPOSER', 'Ctrl standard Explorateur Dicom']),
          ('Configuration', 9, 2, 1, ['Configuration Preferences', 'Info Version']),
          ('Sections', 10, 2, 1, ['Aide', 'LOGO'])]
    small_toolbar('ToolBar_ViewerCD.xml', 'ToolBarViewer cd', None, 100, 170, 3, 'right', plain, cd)
    pages = [('page 1', None, ['Decoupage Images 1C1L', 'Decoupage Images 2C2L', 'Decoupage Series 1C1L',
                               'Decoupage Series 2C2L']),
             ('page 2', None, ['ACTION_ZOOM', 'ACTION_PAN', 'ACTION_WINDOWING', 'ACTION_FIT_IMAGE_TO_WINDOW']),
             ('page 3', None, ['ACTION_DISTANCE', 'ACTION_ANGLE', 'ACTION_TEXT', 'ACTION_ERASE_MEASUREMENTS']),
             ('page 4', None, ['Cine Arriere', 'Cine Arret', 'Cine Avant', 'Cine Boucle'])]
    padrail_groups = section_group('padrail', 'page 1', pages, (40, 0, 45, 100), 1, 4)
    small_toolbar('ToolBar_ViewerPadrail.xml', 'ToolBarViewer Padrail', None, 100, 200, 3, 'bottom',
                  style(separators=None, alpha=None, grey=None), [
                      ('Quitter', 10, 1, 1, ['Quitter']),
                      ('Navigation', 30, 1, 2, ['padrail section prec', 'padrail section suiv']),
                      ('SECTIONS', 45, 0, 0, None),
                      ('Configuration', 15, 1, 1, ['Configuration Preferences'])], padrail_groups)
    small_toolbar('ToolBar_ViewerPadrailSetup.xml', 'ToolBarViewer Padrail Setup', None, 100, 200, 3, 'bottom', '', [
        ('Quitter', 50, 1, 1, ['Quitter']),
        ('Configuration', 50, 1, 2, ['Configuration Preferences', 'Configuration Ecran control'])])


WS_GROUPS = [
    ('Section dependent on the active window', [
        ('active window MPR', 'ACTION_SECTION_TEST1', ['ACTION_PARAAXIAL', 'ACTION_PARACORONAL', 'ACTION_PARASAGITTAL',
                                                      'ACTION_AXIAL_SUPERIOR', 'ACTION_AXIAL_INFERIOR',
                                                      'ACTION_SAGITTAL_LEFT', 'ACTION_SAGITTAL_RIGHT',
                                                      'ACTION_CORONAL_ANTERIOR', 'ACTION_CORONAL_POSTERIOR',
                                                      'ACTION_DISPLAY_REF_LINES_MPR', 'ACTION_MIP', 'ACTION_MINIP']),
        ('active window MIP', 'ACTION_SECTION_TEST2', ['ACTION_MIP', 'ACTION_MOY', 'ACTION_MINIP', 'ACTION_3D_MIP',
                                                      'ACTION_3D_SUM', 'ACTION_ROTATION_X', 'ACTION_ROTATION_Y',
                                                      'ACTION_ROTATION_Z']),
        ('active window VRT', 'ACTION_SECTION_BUTTONS_TO_ADD', [
            'ACTION_3D_VOLR', 'ACTION_ROTATION_3D', 'ACTION_LIGHT', 'ACTION_REMOVE_BONES', 'ACTION_CLIPPING_SPHERE',
            'ACTION_CLIPPING_PLANE', 'ACTION_VOI_FREEHAND_KEEP', 'ACTION_VOI_RECTANGLE_KEEP',
            'ACTION_VOI_FREEHAND_REMOVE', 'ACTION_VOI_RECTANGLE_REMOVE', 'ACTION_UNDO_VOI', 'ACTION_RESET_VOI']),
        ('active window undefined', 'ACTION_SECTION_BUTTONS_TO_ADD2', [
            'ACTION_RESET_ORIENTATION', 'ACTION_SAVE_STATE', 'ACTION_RESTORE_STATE', 'ACTION_PROTOCOLES_DISPLAY',
            'ACTION_RESET_PROTOCOLE', 'ACTION_CLIPPING_TO_VOI'])]),
    ('Section dependent on the active mode', [
        ('mode MPR curviligne', 'ACTION_SECTION_CURVILIGNE', ['ACTION_CURVE', 'ACTION_FIT_TO_CURVE', 'ACTION_LANDMARK',
                                                             'ACTION_RESET_LANDMARK']),
        ('mode VA', 'ACTION_SECTION_TORVALE', ['ACTION_VA_PREVIOUS_STEP', 'ACTION_VA_NEXT_STEP',
                                               'ACTION_CORRECT_CONTOUR', 'ACTION_ADD_STENOSIS',
                                               'ACTION_SWITCH_ILIAC']),
        ('mode Compare', 'ACTION_SECTION_BUTTONS_TO_ADD3', ['ACTION_SYNCHRO_MANUAL', 'ACTION_SYNCHRO_AUTO',
                                                           'ACTION_TRIVIAL_SYNCHRO', 'ACTION_DESYNCHRO']),
        ('mode MPR+3D', 'ACTION_SECTION_BUTTONS_TO_ADD4', ['ACTION_FIT_ALL', 'ACTION_ROTATION_3D',
                                                          'ACTION_DISPLAY_REF_LINES_MPR']),
        ('mode undefined', 'Section Option', ['ACTION_LAUNCH_DICTATION', 'ACTION_ADD_TO_FILM_COMPOSER'])]),
]


WS_TOOLS = ['ACTION_NEUTRAL', 'ACTION_WINDOWING', 'ACTION_ZOOM', 'ACTION_PAN', 'ACTION_SCROLL', 'ACTION_RESET',
            'ACTION_FIT_IMAGE_TO_WINDOW', 'ACTION_CONTRAST_INVERSION', 'ACTION_SHOW_HIDE_OVERLAY',
            'ACTION_FILM_COMPOSER', 'ACTION_ADD_TO_FILM_COMPOSER', 'ACTION_LAUNCH_DICTATION']
WS_MEASURES = ['ACTION_DISTANCE', 'ACTION_ANGLE', 'ACTION_HU_VALUE', 'ACTION_ARROW', 'ACTION_TEXT',
               'ACTION_ARROW_TEXT', 'ACTION_RECIST_MANUAL', 'ACTION_RECIST_CONTOUR', 'ACTION_ERASE_MEASUREMENTS']
WS_SLIDERS = ['<StaticText name="TEXT_THICKNESS" Row="0" Column="0"/>',
              # The thickness in thousandths of a millimetre: 0.1 to 100 mm.
              '<Slider name="ACTION_THICKNESS" Row="0" Column="1" RangeMin="100" RangeMax="100000" TicFreq="5000" '
              'LineSize="1" PageSize="10000"/>',
              '<StaticText name="TEXT_SEGMENTATION_THRESHOLD" Row="1" Column="0"/>',
              # The vessel analysis' threshold in hundredths (0 to 1).
              '<Slider name="ACTION_SEGMENTATION_THRESHOLD" Row="1" Column="1" RangeMin="0" RangeMax="100" '
              'TicFreq="10" LineSize="1" PageSize="10"/>',
              '<StaticText name="TEXT_PANORAMIC_ROTATE" Row="2" Column="0"/>',
              '<Slider name="ACTION_PANORAMIC_ROTATE" Row="2" Column="1" RangeMin="0" RangeMax="359" TicFreq="20" '
              'LineSize="1" PageSize="20"/>']


def workspace_layout(file, height, top, groups, style_text):
    """The workspace's toolbar: top-level containers, the section tabs and the two groups."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<ToolBar name="ToolBarViewer" type="etendue" height="%d" width="200" posDocking="bottom" marge="0">\n'
           % height, style_text]
    tabs = [(t, s) for _, sections in groups for s, t, _ in sections]
    of_group = {s: g for g, sections in groups for s, _, _ in sections}
    x = 0
    for name, width, rows, cols, controls in top:
        if name == 'Sections':
            controls = ['<Button name=%s Row="%d" Column="%d" Onglet="true" PictureStretch="true"><SectionControl group="%s" section="%s"/>'
                        '</Button>' % (quoteattr(b), i // cols, i % cols, of_group[sec], sec)
                        for i, (b, sec) in enumerate(tabs)]
        if name == 'SECTIONS':
            section_x, section_w = x, width
        else:
            out.append(container(name, (x, 0, width, 100), rows, cols,
                                 controls if controls and controls[0].startswith('<') else grid_buttons(controls, cols),
                                 gap=2 if rows > 2 else 3))
        x += width
    assert x == 100, file
    for group, sections in groups:
        out.append('  <SectionGroup name="%s">\n' % group)
        for section, _, names in sections:
            y = 0 if group.endswith('window') else 50
            out.append('    <section name="%s">\n' % section)
            out.append(container('Configuration', (section_x, y, section_w, 50), 1, 12, grid_buttons(names, 12),
                                 indent='      ', mode='LeftAligned', gap=1))
            out.append('    </section>\n')
        out.append('  </SectionGroup>\n')
    out.append('</ToolBar>\n')
    write(file, ''.join(out))


def workspace_layouts():
    one_each = [(g, sections[:1]) for g, sections in WS_GROUPS]
    diffusion = [('Quitter', 6, 2, 1, ['ACTION_EXIT', 'ACTION_HELP']), ('Outils', 30, 2, 6, WS_TOOLS),
                 ('Sections', 10, 2, 1, None), ('SECTIONS', 40, 0, 0, None), ('Cine', 14, 3, 2, WS_SLIDERS)]
    workspace_layout('ToolBar_Workspace_Diffusion.xml', 104, diffusion, one_each,
                     style(bg=(92, 103, 104), separators=((64, 64, 64), (0, 0, 0)), alpha='1.0'))
    workspace_toolbar('ToolBar_Workspace.xml', 96, WS_MONO)
    workspace_toolbar('ToolBar_Workspace_MultiScreen.xml', 102, WS_MULTI)


# ---- The workspace's two toolbar files ------------------------------------------------
# Each container: (name, width %, left edge %, rows, columns, controls, options); a control
# is (kind, name, row, column[, attributes]); options: 'border' (0: borderless), 'bg'
# (the darker background), 'mode' (placement of the controls).

DARK = (45, 45, 45)


def B(name, row, col, extra=''):
    assert name in by_name, name
    return ('Button', name, row, col, extra)


def T(name, row, col, extra=''):
    return ('StaticText', name, row, col, extra)


def S(name, row, col, extra=''):
    return ('Slider', name, row, col, extra)


SLIDER_RANGES = {
    # The thickness in thousandths of a millimetre: 0.1 to 100 mm.
    'ACTION_THICKNESS': 'RangeMin="100" RangeMax="100000" TicFreq="5000" LineSize="1" PageSize="10000"',
    # The vessel analysis' threshold in hundredths (0 to 1).
    'ACTION_SEGMENTATION_THRESHOLD': 'RangeMin="0" RangeMax="100" TicFreq="10" LineSize="1" PageSize="10"',
    # The panorama's turn in degrees, a whole turn.
    'ACTION_PANORAMIC_ROTATE': 'RangeMin="0" RangeMax="359" TicFreq="20" LineSize="1" PageSize="20"',
}


def grid(names, cols, start_row=0, start_col=0):
    """Buttons row by row from a cell on; None leaves a cell empty."""
    out = []
    for i, n in enumerate(names):
        if n is not None:
            out.append(B(n, start_row + i // cols, start_col + i % cols))
    return out


def ws_container(name, width, x, rows, cols, controls, indent='  ', border=1, bg=None, mode=None, gap=3):
    out = ['%s<Container name="%s" borderSize="%d" NbRows="%d" NbColumns="%d" marge="%d"%s>\n'
           % (indent, name, border, rows, cols, gap, ' ModePosControls="%s"' % mode if mode else ''),
           '%s  <Rect widthPercent="%d" heightPercent="100" posXRelativPercent="%d" posYRelativPercent="0"/>\n'
           % (indent, width, x)]
    if bg:
        out.append('%s  <BackGroundColor colorR="%d" colorG="%d" colorB="%d"/>\n' % ((indent,) + bg))
    for kind, cname, row, col, extra in controls:
        assert 0 <= row < rows and 0 <= col < cols, (name, cname)
        attrs = 'name=%s Row="%d" Column="%d"' % (quoteattr(cname), row, col)
        if extra:
            attrs += ' ' + extra
        if kind == 'Slider':
            attrs += ' ' + SLIDER_RANGES[cname]
        out.append('%s  <%s %s/>\n' % (indent, kind, attrs))
    out.append('%s</Container>\n' % indent)
    return ''.join(out)


ORIENTATION = grid(['ACTION_AXIAL_INFERIOR', 'ACTION_CORONAL_ANTERIOR', 'ACTION_SAGITTAL_LEFT',
                    'ACTION_AXIAL_SUPERIOR', 'ACTION_CORONAL_POSTERIOR', 'ACTION_SAGITTAL_RIGHT'], 3)
STANDARD = grid(['ACTION_SCROLL', 'ACTION_ZOOM', 'ACTION_PAN', 'ACTION_WINDOWING', 'ACTION_NEUTRAL',
                 'ACTION_DISTANCE', 'ACTION_ROTATION_3D', 'ACTION_LAUNCH_DICTATION', 'ACTION_CONTRAST_INVERSION',
                 'ACTION_RESET'], 5)
FILM = grid(['ACTION_ADD_TO_FILM_COMPOSER', 'ACTION_FILM_COMPOSER'], 1)
CLOSE = grid(['ACTION_HELP', 'ACTION_EXIT'], 1)
# The thickness text above its slider, which spans two rows.
THICKNESS = [T('TEXT_THICKNESS', 0, 0), S('ACTION_THICKNESS', 1, 0, 'RowSpan="2"')]
VOI_TOOLS = ['ACTION_VOI_FREEHAND_KEEP', 'ACTION_VOI_RECTANGLE_KEEP', 'ACTION_UNDO_VOI', 'ACTION_CLIPPING_TO_VOI',
             'ACTION_CLIPPING_SPHERE', 'ACTION_VOI_FREEHAND_REMOVE', 'ACTION_VOI_RECTANGLE_REMOVE',
             'ACTION_RESET_VOI', 'ACTION_REMOVE_BONES', 'ACTION_CLIPPING_PLANE']
RENDERINGS = ['ACTION_3D_VOLR', 'ACTION_3D_MIP', 'ACTION_3D_SUM']
PROTOCOL_ROW = ['ACTION_PROTOCOLES_DISPLAY', 'ACTION_RESET_PROTOCOLE', 'ACTION_LIGHT']
VA = [B('ACTION_VA_PREVIOUS_STEP', 0, 0), B('ACTION_VA_NEXT_STEP', 0, 1), T('TEXT_CURRENT_STEP', 1, 0, 'ColSpan="2"'),
      T('TEXT_SEGMENTATION_THRESHOLD', 0, 2), S('ACTION_SEGMENTATION_THRESHOLD', 0, 3),
      T('TEXT_PANORAMIC_ROTATE', 1, 2), S('ACTION_PANORAMIC_ROTATE', 1, 3),
      B('ACTION_SWITCH_ILIAC', 0, 4), B('ACTION_ADD_STENOSIS', 0, 5), B('ACTION_CORRECT_CONTOUR', 1, 4)]
MPR_3D = [B('ACTION_SYNCHRO_AUTO', 0, 0)] + [
    B(n, r, c) for c, pair in enumerate([('ACTION_VOI_FREEHAND_KEEP', 'ACTION_VOI_FREEHAND_REMOVE'),
                                         ('ACTION_VOI_RECTANGLE_KEEP', 'ACTION_VOI_RECTANGLE_REMOVE'),
                                         ('ACTION_UNDO_VOI', 'ACTION_RESET_VOI'),
                                         ('ACTION_CLIPPING_SPHERE', 'ACTION_CLIPPING_PLANE')], 1)
    for r, n in enumerate(pair)]
MORE_BUTTONS = grid(['ACTION_ARROW', 'ACTION_TEXT', 'ACTION_ERASE_MEASUREMENTS', 'ACTION_ROTATION_Z',
                     'ACTION_RESET_ORIENTATION', 'ACTION_RESET_LANDMARK', 'ACTION_SHOW_HIDE_OVERLAY',
                     'ACTION_FIT_IMAGE_TO_WINDOW', 'ACTION_ANGLE', 'ACTION_ROTATION_X', 'ACTION_ROTATION_Y',
                     'ACTION_LANDMARK'], 6)


def mode_sections(x, width, multi):
    """The sections of the active mode, one container each."""
    def one(rows, cols, controls):
        return [('Configuration', width, x, rows, cols, controls, {'mode': 'LeftAligned', 'gap': 1})]
    mpr3d = MPR_3D + ([] if multi else [B('ACTION_CLIPPING_TO_VOI', 0, 5)])
    return [('mode MPR curviligne', one(1, 6, grid(['ACTION_CURVE', 'ACTION_PARAAXIAL', 'ACTION_PARACORONAL',
                                                    'ACTION_PARASAGITTAL', 'ACTION_FIT_TO_CURVE', 'ACTION_FIT_ALL'],
                                                   6))),
            ('mode VA', one(2, 6, VA)),
            ('mode Compare', one(2, 6, grid(['ACTION_SYNCHRO_AUTO', 'ACTION_SYNCHRO_MANUAL'], 6))),
            ('mode MPR+3D', one(2, 6, mpr3d)),
            ('mode undefined', one(2, 6, [] if multi else MORE_BUTTONS))]


SECTION_OPTS = {'mode': 'LeftAligned', 'gap': 1}

WS_MONO = {
    'fixed': [('In / Out standards', 4, 0, 2, 1, FILM, {'bg': DARK}),
              ('Controls standards fonctions', 20, 4, 2, 5, STANDARD, {}),
              ('Orientation', 13, 24, 2, 3, ORIENTATION, {'bg': DARK}),
              ('Sections Buttons', 5, 69, 2, 1, [B('Section Boutons supp', 0, 0, 'Onglet="true" PictureStretch="true"'),
                                                 B('Section Option', 1, 0, 'Onglet="true" PictureStretch="true"')], {'bg': DARK}),
              ('Close', 4, 96, 2, 1, CLOSE, {'bg': DARK})],
    'groups': [
        ('Section dependent on the active window', [
            ('active window MPR', [
                ('Configuration', 13, 37, 2, 3, grid(['ACTION_MOY', 'ACTION_MIP', 'ACTION_MINIP',
                                                      'ACTION_DISPLAY_REF_LINES_MPR', 'ACTION_SHOW_HIDE_OVERLAY',
                                                      'ACTION_FIT_IMAGE_TO_WINDOW'], 3), SECTION_OPTS),
                ('Measures', 19, 50, 2, 5, grid(['ACTION_HU_VALUE', 'ACTION_RECIST_MANUAL'], 2) +
                 grid(['ACTION_ANGLE', 'ACTION_RECIST_CONTOUR'], 2, 1), SECTION_OPTS),
                ('Thickness', 11, 58, 4, 1, THICKNESS, {'border': 0, 'gap': 1})]),
            ('active window MIP', [
                ('Configuration', 12, 37, 2, 3, grid(RENDERINGS, 3) +
                 grid(['ACTION_SHOW_HIDE_OVERLAY', 'ACTION_CONTRAST_INVERSION'], 3, 1, 1), SECTION_OPTS),
                ('VOI', 20, 49, 2, 5, grid(VOI_TOOLS, 5), SECTION_OPTS)]),
            ('active window VRT', [
                ('Configuration', 12, 37, 2, 3, grid(RENDERINGS + PROTOCOL_ROW, 3), SECTION_OPTS),
                ('VOI', 20, 49, 2, 5, grid(VOI_TOOLS, 5), SECTION_OPTS)]),
            ('active window undefined', [('Configuration', 29, 36, 1, 1, [], SECTION_OPTS)])]),
        ('Section dependent on the active mode', mode_sections(74, 22, False)),
    ],
}

WS_MULTI = {
    'fixed': [('In / Out standards', 3, 0, 2, 1, FILM, {'bg': DARK}),
              ('Display', 4, 3, 2, 1, grid(['ACTION_SHOW_HIDE_OVERLAY', 'ACTION_FIT_IMAGE_TO_WINDOW'], 1), {}),
              # The three annotation tools in one row across the container's middle.
              ('annotations', 6, 7, 3, 3, grid(['ACTION_ARROW', 'ACTION_TEXT', 'ACTION_ERASE_MEASUREMENTS'], 3, 1),
               {'bg': DARK}),
              ('Orientation', 8, 13, 2, 3, ORIENTATION, {}),
              ('Controls standards fonctions', 15, 21, 2, 5, STANDARD, {'bg': DARK}),
              ('Rotation', 11, 36, 2, 2, grid(['ACTION_ROTATION_Z', 'ACTION_RESET_ORIENTATION', 'ACTION_ROTATION_X',
                                                'ACTION_ROTATION_Y'], 2), {}),
              ('Close', 3, 47, 2, 1, CLOSE, {'bg': DARK}),
              ('Orientation', 8, 70, 2, 3, ORIENTATION, {'bg': DARK})],
    'groups': [
        ('Section dependent on the active window', [
            ('active window MPR', [
                ('Configuration', 12, 50, 2, 5, grid(['ACTION_MOY', 'ACTION_MIP', 'ACTION_MINIP', 'ACTION_LANDMARK',
                                                      'ACTION_RESET_LANDMARK', 'ACTION_DISPLAY_REF_LINES_MPR',
                                                      'ACTION_HU_VALUE', 'ACTION_ANGLE', 'ACTION_RECIST_MANUAL',
                                                      'ACTION_RECIST_CONTOUR'], 5), SECTION_OPTS),
                ('Thickness', 8, 62, 4, 1, THICKNESS, {'border': 0, 'gap': 1})]),
            ('active window MIP', [
                ('Configuration', 20, 50, 2, 8, grid(RENDERINGS + VOI_TOOLS[:5] + [None] * 3 + VOI_TOOLS[5:], 8),
                 SECTION_OPTS)]),
            ('active window VRT', [
                ('Configuration', 20, 50, 2, 8, grid(RENDERINGS + VOI_TOOLS[:5] + PROTOCOL_ROW + VOI_TOOLS[5:], 8),
                 SECTION_OPTS)]),
            ('active window undefined', [('Configuration', 20, 50, 1, 1, [], SECTION_OPTS)])]),
        ('Section dependent on the active mode', mode_sections(78, 20, True)),
    ],
}


def workspace_toolbar(file, height, layout):
    """A workspace toolbar file: the fixed containers, then the two section groups."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<ToolBar name="ToolBarViewer" type="etendue" height="%d" width="200" posDocking="bottom" marge="0">\n'
           % height, style()]

    def emit(c, indent):
        name, width, x, rows, cols, controls, opts = c
        return ws_container(name, width, x, rows, cols, controls, indent=indent, border=opts.get('border', 1),
                            bg=opts.get('bg'), mode=opts.get('mode'), gap=opts.get('gap', 3))
    for c in layout['fixed']:
        out.append(emit(c, '  '))
    for group, sections in layout['groups']:
        out.append('  <SectionGroup name="%s">\n' % group)
        for section, containers in sections:
            out.append('    <section name="%s">\n' % section)
            for c in containers:
                out.append(emit(c, '      '))
            out.append('    </section>\n')
        out.append('  </SectionGroup>\n')
    out.append('</ToolBar>\n')
    write(file, ''.join(out))


viewer_ids()
workspace_ids()
language('fr')
language('en')
viewer_layouts()
other_viewer_toolbars()
workspace_layouts()
print('toolbar documents written')
