/** The two pages of the program: the start page and the circuit editor. */
export type PageName = 'home' | 'circuit';
export type SetPage = (name: PageName) => void;
