# The texts of the settings dialogs and their translations (the source of fr.po and en.po:
# python3 mkpo.py). Message ids are the program's English texts.
FR = [
 # Windowing presets dialog
 ("Windowing preset modification", "Modification des préfenêtrages"),
 ("Name :", "Nom :"),
 ("Window Level (L) :", "Niveau de fenêtre (L) :"),
 ("Window Width (W) :", "Largeur de fenêtre (W) :"),
 ("Add", "Ajouter"),
 ("Set", "Modifier"),
 ("Delete", "Supprimer"),
 ("OK", "OK"),
 ("Cancel", "Annuler"),
 ("Default", "Par défaut"),
 ("Description already exists", "Ce nom existe déjà"),
 ("Description is empty. Please enter it", "Le nom est vide. Veuillez le saisir"),
 ("The brightness must be between -32767 and 65536", "La luminosité doit être comprise entre -32767 et 65536"),
 ("and the contrast between 1 and 65536", "et le contraste entre 1 et 65536"),
]
EN = []
